/*
 * Records which thread runs the GLib main loop and queues functions onto the default main context.
 * post_to_main moves each function to the heap, runs it once from an idle source, and destroy_fn
 * frees it whether or not it ran. Once close_main_queue has been called, posting is refused.
 */
#include "runtime/main_thread.h"

#include <glib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace desk::detail {

namespace {
// The framework's own bookkeeping of which thread runs the loop.
std::atomic<std::thread::id>& main_id() {
  // A default thread id equals no thread's, so on_main_thread is false until set_main_thread runs.
  static std::atomic<std::thread::id> id{};
  return id;
}
std::atomic<bool>& closed() {
  static std::atomic<bool> flag{false};
  return flag;
}

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
void destroy_fn(gpointer data) {
  std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
}
}  // namespace

void set_main_thread() { main_id().store(std::this_thread::get_id()); }

bool on_main_thread() { return main_id().load() == std::this_thread::get_id(); }

bool post_to_main(std::function<void()> fn) {
  if (closed().load()) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(fn));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, owned.release(), destroy_fn);
  return true;
}

bool run_or_post(std::function<void()> fn) {
  if (on_main_thread()) {
    fn();
    return true;
  }
  return post_to_main(std::move(fn));
}

void close_main_queue() { closed().store(true); }

}  // namespace desk::detail
