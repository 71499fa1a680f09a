#pragma once
// Listens on an X display for startup-notification messages (the "new:" a launcher sends and the
// "remove:" that ends its busy cursor), as a desktop's launcher does: client messages of type
// _NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO sent to the root window, 20 bytes at a time.
#include <X11/Xlib.h>
#include <desk/unique_fd.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn_test {

class StartupListener {
 public:
  explicit StartupListener(const std::string& display) {
    x_ = XOpenDisplay(display.c_str());
    if (!x_) return;
    int ends[2];
    if (::pipe(ends) != 0) {
      XCloseDisplay(x_);
      x_ = nullptr;
      return;
    }
    stop_read_.reset(ends[0]);
    stop_write_.reset(ends[1]);
    begin_ = XInternAtom(x_, "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(x_, "_NET_STARTUP_INFO", False);
    XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask);
    XSync(x_, False);
    thread_ = std::thread([this] { listen(); });
  }
  ~StartupListener() {
    stop_write_.reset();  // the listener wakes on the pipe's end
    if (thread_.joinable()) thread_.join();
    if (x_) XCloseDisplay(x_);
  }
  StartupListener(const StartupListener&) = delete;
  StartupListener& operator=(const StartupListener&) = delete;

  bool listening() const { return x_ != nullptr; }

  // Every whole message so far, in order.
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  // Waits for a message that starts with `prefix` (only a hang reaches the limit).
  bool wait_for(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      for (const auto& m : messages_)
        if (m.rfind(prefix, 0) == 0) return true;
      return false;
    });
  }

 private:
  void listen() {
    std::string partial;
    for (;;) {
      pollfd p[2] = {{ConnectionNumber(x_), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
      if (XPending(x_) == 0 && ::poll(p, 2, -1) <= 0) continue;
      if (p[1].revents != 0) return;
      while (XPending(x_) > 0) {
        XEvent event;
        XNextEvent(x_, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        if (event.xclient.message_type == begin_)
          partial.clear();
        else if (event.xclient.message_type != more_)
          continue;
        for (int i = 0; i < 20; ++i) {
          char c = event.xclient.data.b[i];
          if (c == '\0') {
            {
              std::lock_guard lock(mutex_);
              messages_.push_back(partial);
            }
            arrived_.notify_all();
            partial.clear();
            break;
          }
          partial += c;
        }
      }
    }
  }

  Display* x_ = nullptr;
  Atom begin_ = 0, more_ = 0;
  desk::UniqueFd stop_read_, stop_write_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

}  // namespace vorn_test
