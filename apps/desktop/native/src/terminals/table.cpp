/*
 * Keeps the table's lock order: ids are read under the table lock and then each buffer lock. A
 * session is taken out under the table lock, but it is hung up and handed to the reaper only after
 * that lock is released.
 */
#include "terminals/table.h"

#include <vector>

#include "processes/reap.h"

namespace vorn {

bool PtySession::live() const {
  std::lock_guard lock(buffer->mutex);
  return !buffer->ended;
}

std::vector<std::string> live_session_ids(Ptys& ptys) {
  std::vector<std::string> ids;
  std::lock_guard lock(ptys.mutex);
  for (const auto& [id, session] : ptys.sessions)
    if (session.live()) ids.push_back(id);
  return ids;
}

namespace {

// Releases the session: the master closes here, the reader's copies as its thread ends.
void stop_session(SessionReaper& reaper, PtySession session) {
  // The stop request comes first, so a reader waiting on a slow page lets go before the hang-up.
  session.reader_stop.request_stop();
  hang_up(session.master.fd(), session.child.pid());
  reaper.add(std::move(session.child));
}

}  // namespace

void remove_session(Ptys& ptys, const std::string& id) {
  std::unordered_map<std::string, PtySession>::node_type node;
  {
    std::lock_guard lock(ptys.mutex);
    // extract leaves the node empty when the id is absent, so an unknown id does nothing.
    node = ptys.sessions.extract(id);
  }
  if (!node.empty()) stop_session(ptys.reaper, std::move(node.mapped()));
}

void stop_all_sessions(Ptys& ptys) {
  std::unordered_map<std::string, PtySession> sessions;
  {
    std::lock_guard lock(ptys.mutex);
    sessions.swap(ptys.sessions);
  }
  for (auto& [id, session] : sessions) stop_session(ptys.reaper, std::move(session));
  sessions.clear();
  ptys.reaper.finish();
}

}  // namespace vorn
