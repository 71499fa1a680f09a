#pragma once
// The table of terminals by the id the page chose, live or ended.
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_map>

#include "pty_output.h"
#include "pty_system.h"

namespace vorn {

struct PtySession {
  PtyMaster master;
  PtyWriter writer;
  ChildProcess child;
  std::shared_ptr<OutputBuffer> buffer;
  // Wakes the reader from a wait on a slow page once the session is removed.
  std::stop_source reader_stop;

  // Live until the reader has seen the end of output. Takes the buffer lock.
  bool live() const;
};

// Managed state. Lock order: `mutex` before any session's buffer lock.
struct Ptys {
  std::mutex mutex;
  std::unordered_map<std::string, PtySession> sessions;
};

// Removes the session of `id`, if any, waking its reader and killing and reaping its child.
void remove_session(Ptys& ptys, const std::string& id);
// Empties the table, killing and reaping every child.
void stop_all_sessions(Ptys& ptys);

}  // namespace vorn
