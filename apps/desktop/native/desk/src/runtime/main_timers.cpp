#include "runtime/main_timers.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace desk::detail {

// What a source carries: freed by GLib when the source is destroyed, after it fired or was cancelled.
struct MainTimers::Timer {
  MainTimers* owner;
  uint64_t id;
  std::function<void()> fn;
};

bool MainTimers::add(std::chrono::milliseconds delay, std::function<void()> fn) {
  const auto ms = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0));
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  const uint64_t id = next_id_++;
  auto timer = std::make_unique<Timer>(Timer{this, id, std::move(fn)});
  GSourcePtr source(g_timeout_source_new(ms));
  g_source_set_callback(source.get(), &MainTimers::fire, timer.release(), &MainTimers::free_timer);
  // Kept in the table before it is attached: it fires at the soonest once this lock is let go.
  GSource* attached = waiting_.emplace(id, std::move(source)).first->second.get();
  g_source_attach(attached, nullptr);
  return true;
}

gboolean MainTimers::fire(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  GSourcePtr source;
  {
    std::lock_guard lock(timer->owner->mutex_);
    auto it = timer->owner->waiting_.find(timer->id);
    if (it == timer->owner->waiting_.end()) return G_SOURCE_REMOVE;
    source = std::move(it->second);
    timer->owner->waiting_.erase(it);
  }
  // The context holds its own reference while it dispatches; the function may add timers again.
  timer->fn();
  return G_SOURCE_REMOVE;
}

void MainTimers::free_timer(gpointer data) { std::unique_ptr<Timer> owned(static_cast<Timer*>(data)); }

void MainTimers::cancel_all() {
  std::map<uint64_t, GSourcePtr> waiting;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    waiting.swap(waiting_);
  }
  // Outside the lock: destroying a source frees its function, whose captures may post again.
  for (auto& [id, source] : waiting) g_source_destroy(source.get());
}

size_t MainTimers::pending() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace desk::detail
