#pragma once
// One-shot timeouts on the main loop. Each is a GLib timeout source owned here until it fires;
// cancel_all() destroys the ones still waiting, so a function whose application is ending is dropped
// without running.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "desk/glib_ptr.h"

namespace desk::detail {

class MainTimers {
 public:
  MainTimers() = default;
  ~MainTimers() { cancel_all(); }
  MainTimers(const MainTimers&) = delete;
  MainTimers& operator=(const MainTimers&) = delete;

  // Runs fn once on the thread of the default main context, `delay` from now, after the work queued
  // there before it has had its turn. Any thread. False, and fn dropped, once cancel_all() has run.
  bool add(std::chrono::milliseconds delay, std::function<void()> fn);
  // Destroys every timer still waiting, with its function; later ones are refused. The main thread.
  void cancel_all();
  // Timers waiting to fire.
  size_t pending() const;

 private:
  struct Timer;
  static gboolean fire(gpointer data);
  static void free_timer(gpointer data);

  mutable std::mutex mutex_;
  std::map<uint64_t, GSourcePtr> waiting_;
  uint64_t next_id_ = 0;
  bool cancelled_ = false;
};

}  // namespace desk::detail
