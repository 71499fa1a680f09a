#include "runtime/runtime.h"

#include <memory>

namespace desk {

namespace {
using Fn = std::function<void()>;

void run_task(gpointer data, gpointer) {
  std::unique_ptr<Fn> fn(static_cast<Fn*>(data));
  (*fn)();
}
gboolean run_io(gpointer data) {
  (*static_cast<Fn*>(data))();
  return G_SOURCE_REMOVE;
}
void destroy_fn(gpointer data) { std::unique_ptr<Fn> owned(static_cast<Fn*>(data)); }
}  // namespace

Runtime::Runtime()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_.get(), FALSE)),
      pool_(g_thread_pool_new(run_task, nullptr, -1, FALSE, nullptr)) {
  io_thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_.get());
    g_main_loop_run(loop_.get());
    // Let sources that were being torn down finish before the context goes.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
    g_main_context_pop_thread_default(context_.get());
  });
}

Runtime::~Runtime() {
  // Queued rather than called directly: quitting before the thread reached g_main_loop_run would be lost.
  on_io([loop = loop_.get()] { g_main_loop_quit(loop); });
  if (io_thread_.joinable()) io_thread_.join();
  // The members go in reverse order: the pool, then the loop, then its context.
}

void Runtime::spawn(std::function<void()> fn) {
  auto owned = std::make_unique<Fn>(std::move(fn));
  g_thread_pool_push(pool_.get(), owned.release(), nullptr);
}

void Runtime::on_io(std::function<void()> fn) {
  auto owned = std::make_unique<Fn>(std::move(fn));
  g_main_context_invoke_full(context_.get(), G_PRIORITY_DEFAULT, run_io, owned.release(), destroy_fn);
}

}  // namespace desk
