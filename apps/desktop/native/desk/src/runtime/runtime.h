#pragma once
// The asynchronous runtime: a GLib thread pool for tasks (which may block), and one thread running
// its own GMainContext for asynchronous I/O such as the single-instance listener.
#include <glib.h>

#include <functional>
#include <thread>

#include "desk/glib_ptr.h"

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

 private:
  // Pool threads may be blocked in a task (a pending picker): the pool is not waited for.
  struct PoolFree {
    void operator()(GThreadPool* pool) const { g_thread_pool_free(pool, TRUE, FALSE); }
  };

  GLibPtr<GMainContext, g_main_context_unref> context_;
  GLibPtr<GMainLoop, g_main_loop_unref> loop_;
  std::unique_ptr<GThreadPool, PoolFree> pool_;
  std::thread io_thread_;
};

}  // namespace desk
