#pragma once
// The table of terminals by the id the page chose, live or ended.
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>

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
// hung up or waited for under `mutex`.
struct Ptys {
  std::mutex mutex;
  std::unordered_map<std::string, PtySession> sessions;
  SessionReaper reaper;
};

// Removes the session of `id`, if any, and stops it as a closing terminal would: its reader lets go
// of the terminal at once, its programs are hung up and, after a short grace that the caller does
// not wait for, what is left of its session is killed.
void remove_session(Ptys& ptys, const std::string& id);
// Empties the table, stopping every session the same way, and waits until all of them (those
// removed earlier included) have ended.
void stop_all_sessions(Ptys& ptys);

}  // namespace vorn
