#pragma once
// The asynchronous runtime: a GLib thread pool for tasks (which may block), and one thread running
// its own GMainContext for asynchronous I/O such as the single-instance listener.
#include <glib.h>

#include <functional>
#include <thread>

namespace desk {

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs fn on a pool thread.
  void spawn(std::function<void()> fn);
  // Runs fn on the I/O thread, where this runtime's context is the thread-default one.
  void on_io(std::function<void()> fn);
  GMainContext* io_context() const { return context_; }

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  GThreadPool* pool_;
  std::thread io_thread_;
};

}  // namespace desk
