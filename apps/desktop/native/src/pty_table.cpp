/*
 * Removes terminal sessions from the table under its lock: each one's reader is asked to stop, and
 * its child's group is killed and reaped.
 */
#include "pty_table.h"

#include <vector>

namespace vorn {

bool PtySession::live() const {
  // Live until the reader records that output has ended.
  std::lock_guard lock(buffer->mutex);
  return !buffer->ended;
}

void remove_session(Ptys& ptys, const std::string& id) {
  std::lock_guard lock(ptys.mutex);
  // An unknown id leaves the table unchanged.
  auto node = ptys.sessions.extract(id);
  if (node.empty()) return;
  node.mapped().reader_stop.request_stop();
  node.mapped().child.kill_and_reap();
}

void stop_all_sessions(Ptys& ptys) {
  std::lock_guard lock(ptys.mutex);
  auto sessions = std::move(ptys.sessions);
  ptys.sessions.clear();
  for (auto& [id, session] : sessions) {
    session.reader_stop.request_stop();
    session.child.kill_and_reap();
  }
  sessions.clear();
}

}  // namespace vorn
