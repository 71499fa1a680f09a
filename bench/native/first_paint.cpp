// Start-up time of a program with one main window: from the exec to the first frame in which a
// quarter of the sample points of the window show the page's background colour (an unpainted
// window reads black, the web view starts out white), polled on the X server about every millisecond.
// Usage: first_paint TIMEOUT_MS RRGGBB PROGRAM [ARGS...]; needs DISPLAY; the program is killed afterwards.
// Prints {"id":"first_paint","mapped_ms":..,"painted_ms":..} (-1 when not seen in time).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long window_pid(Display* dpy, Window w, Atom pid_atom) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// The largest viewable top-level window of the process.
Window find_window(Display* dpy, pid_t pid, Atom pid_atom, XWindowAttributes* out) {
  Window root_return, parent, *kids = nullptr;
  unsigned int n = 0;
  Window best = 0;
  long best_area = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &kids, &n)) return 0;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
    if (window_pid(dpy, kids[i], pid_atom) != pid) continue;
    long area = static_cast<long>(a.width) * a.height;
    if (area > best_area) {
      best = kids[i];
      best_area = area;
      *out = a;
    }
  }
  if (kids) XFree(kids);
  return best;
}

bool painted(Display* dpy, Window w, const XWindowAttributes& a, unsigned long colour) {
  // A grid of 5 × 4 points away from the edges.
  int hits = 0, total = 0;
  auto near = [](unsigned x, unsigned y) { return (x > y ? x - y : y - x) <= 3; };
  for (int gx = 1; gx <= 5; ++gx) {
    for (int gy = 1; gy <= 4; ++gy) {
      int x = a.width * gx / 6, y = a.height * gy / 5;
      XImage* img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
      if (!img) continue;
      unsigned long p = XGetPixel(img, 0, 0);
      XDestroyImage(img);
      ++total;
      if (near((p >> 16) & 0xff, (colour >> 16) & 0xff) && near((p >> 8) & 0xff, (colour >> 8) & 0xff) &&
          near(p & 0xff, colour & 0xff))
        ++hits;
    }
  }
  return total > 0 && hits * 4 >= total;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // windows vanish between the calls

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: first_paint TIMEOUT_MS RRGGBB PROGRAM [ARGS...]\n");
    return 2;
  }
  int timeout_ms = std::atoi(argv[1]);
  unsigned long colour = std::strtoul(argv[2], nullptr, 16);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "first_paint: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);

  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  double mapped = -1, first = -1;
  while (ms() < timeout_ms) {
    XWindowAttributes a{};
    Window w = find_window(dpy, pid, pid_atom, &a);
    if (w) {
      if (mapped < 0) mapped = ms();
      if (painted(dpy, w, a, colour)) {
        first = ms();
        break;
      }
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (pid > 0) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(dpy);
  std::printf("{\"id\":\"first_paint\",\"mapped_ms\":%.1f,\"painted_ms\":%.1f}\n", mapped, first);
  return first < 0 ? 1 : 0;
}
