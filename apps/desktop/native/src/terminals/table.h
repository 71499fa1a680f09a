#pragma once
// The table of terminals by the id the page chose, live or ended.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "terminals/output.h"
#include "terminals/pty.h"
#include "terminals/reaper.h"

namespace vorn {

struct PtySession {
  PtyMaster master;
  std::shared_ptr<PtyInput> input;  // shared with the reader, which writes what waits
  ChildProcess child;
  std::shared_ptr<OutputBuffer> buffer;
  // Wakes the reader from a wait on a slow page once the session is removed.
  std::stop_source reader_stop;

  // Live until the reader has seen the end of output. Takes the buffer lock.
  bool live() const;
};

// Managed state. Lock order: `mutex` before any session's buffer lock. No terminal is written,
// hung up or waited for under `mutex`. Outside terminals/ the table is reached through
// with_session and the functions below, never by its lock.
struct Ptys {
  std::mutex mutex;
  std::unordered_map<std::string, PtySession> sessions;
  SessionReaper reaper;
};

// Calls `fn` with the session of `id` under the table's lock and gives back what it returns, or
// nullopt when there is no such session (for an `fn` returning nothing: whether there was one).
// `fn` may take the session's buffer lock; what writes to or waits on the terminal takes its copy
// out (the input's shared_ptr) and runs after.
template <class Fn>
auto with_session(Ptys& ptys, const std::string& id, Fn&& fn) {
  using Returned = std::invoke_result_t<Fn&, PtySession&>;
  std::lock_guard lock(ptys.mutex);
  auto it = ptys.sessions.find(id);
  if constexpr (std::is_void_v<Returned>) {
    if (it == ptys.sessions.end()) return false;
    std::invoke(fn, it->second);
    return true;
  } else {
    if (it == ptys.sessions.end()) return std::optional<Returned>();
    return std::optional<Returned>(std::invoke(fn, it->second));
  }
}

// The ids of the sessions whose programs still run.
std::vector<std::string> live_session_ids(Ptys& ptys);

// Removes the session of `id`, if any, and stops it as a closing terminal would: its reader lets go
// of the terminal at once, its programs are hung up and, after a short grace that the caller does
// not wait for, what is left of its session is killed.
void remove_session(Ptys& ptys, const std::string& id);
// Empties the table, stopping every session the same way, and waits until all of them (those
// removed earlier included) have ended.
void stop_all_sessions(Ptys& ptys);

}  // namespace vorn
