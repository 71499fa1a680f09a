#pragma once
// The top-level windows of an X display, watched through the server's events: a wait wakes on each
// map, unmap, focus or property change and asks again, so it ends as soon as what it waits for holds,
// and only a hang reaches its limit.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vorn_test {

class XWindows {
 public:
  explicit XWindows(const std::string& display) {
    if (!display.empty()) x_.reset(XOpenDisplay(display.c_str()));
    if (!x_) return;
    // A window may go between listing it and asking about it: such errors only mean "gone".
    previous_handler_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    net_wm_name_ = XInternAtom(x_.get(), "_NET_WM_NAME", False);
    utf8_ = XInternAtom(x_.get(), "UTF8_STRING", False);
    XSelectInput(x_.get(), DefaultRootWindow(x_.get()), SubstructureNotifyMask);
    XSync(x_.get(), False);
  }
  ~XWindows() {
    if (!x_) return;
    // Closing reads the errors of requests still in flight: they are ours to drop as well.
    x_.reset();
    XSetErrorHandler(previous_handler_);
  }
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;

  bool open() const { return x_ != nullptr; }

  // Waits until `holds()`, asked again after every event of the display; false when `limit` passes first.
  bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      while (XPending(x_.get()) > 0) {
        XEvent event;
        XNextEvent(x_.get(), &event);
      }
      if (holds()) return true;
      // What `holds` asked may have queued events already read from the connection.
      if (XQLength(x_.get()) > 0) continue;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{ConnectionNumber(x_.get()), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    }
  }

  // The first viewable top-level window titled `name` once there is one; 0 when `limit` passes first.
  Window wait_for_named(const std::string& name, std::chrono::milliseconds limit) {
    Window found = 0;
    wait_until(
        [&] {
          Window root = 0, parent = 0, *children = nullptr;
          unsigned count = 0;
          if (!XQueryTree(x_.get(), DefaultRootWindow(x_.get()), &root, &parent, &children, &count)) return false;
          std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
          for (unsigned i = 0; i < count && !found; ++i) {
            // Selected before the title is read, so a title set later wakes the wait.
            watch(children[i]);
            if (viewable(children[i]) && title(children[i]) == name) found = children[i];
          }
          return found != 0;
        },
        limit);
    return found;
  }

  // Map, unmap, focus and title changes of `window` wake waits from now on.
  void watch(Window window) {
    XSelectInput(x_.get(), window, StructureNotifyMask | FocusChangeMask | PropertyChangeMask);
  }

  bool viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_.get(), window, &attributes) && attributes.map_state == IsViewable;
  }

  // Whether the keyboard focus is on `window` or inside it.
  bool focused(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_.get(), &focus, &revert);
    while (focus != 0 && focus != PointerRoot) {
      if (focus == window) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(x_.get(), focus, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (parent == root) return false;
      focus = parent;
    }
    return false;
  }

  // Without a window manager focus is set by hand; false when the window never takes it.
  bool focus(Window window, std::chrono::milliseconds limit) {
    watch(window);
    XSetInputFocus(x_.get(), window, RevertToParent, CurrentTime);
    return wait_until([&] { return focused(window); }, limit);
  }

  // Unmaps `window` as another client would.
  void unmap(Window window) {
    XUnmapWindow(x_.get(), window);
    XFlush(x_.get());
  }

  std::string title(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(x_.get(), window, net_wm_name_, 0, 1024, False, utf8_, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      if (type == utf8_ && format == 8) text.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
      if (!text.empty()) return text;
    }
    char* name = nullptr;
    if (XFetchName(x_.get(), window, &name) && name) {
      text = name;
      XFree(name);
    }
    return text;
  }

 private:
  struct Close {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  std::unique_ptr<Display, Close> x_;
  XErrorHandler previous_handler_ = nullptr;
  Atom net_wm_name_ = 0, utf8_ = 0;
};

}  // namespace vorn_test
