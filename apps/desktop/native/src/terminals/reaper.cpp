#include "terminals/reaper.h"

#include <pthread.h>
#include <signal.h>

#include <set>

#include "processes/reap.h"

namespace vorn {

namespace {
constexpr std::chrono::milliseconds kScanEvery{20};
}

SessionReaper::~SessionReaper() {
  finish();
  std::thread ended;
  {
    std::lock_guard lock(mutex_);
    ended = std::move(thread_);
  }
  if (ended.joinable()) ended.join();
}

void SessionReaper::add(ChildProcess leader) {
  if (leader.pid() <= 0) return;
  std::thread ended;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(leader), std::chrono::steady_clock::now() + kHangUpGrace});
    if (!running_) {
      running_ = true;
      ended = std::exchange(thread_, std::thread([this] { loop(); }));
      pthread_setname_np(thread_.native_handle(), "pty-reaper");
    }
  }
  if (ended.joinable()) ended.join();  // a thread that found nothing more to do
}

void SessionReaper::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty(); });
}

void SessionReaper::loop() {
  std::unique_lock lock(mutex_);
  while (!pending_.empty()) {
    std::set<pid_t> sessions;
    for (const Pending& p : pending_) sessions.insert(p.leader.pid());  // the leader's pid is the session id
    lock.unlock();
    auto members = session_members(sessions);
    const auto now = std::chrono::steady_clock::now();
    lock.lock();

    std::vector<ChildProcess> ended;
    std::erase_if(pending_, [&](Pending& p) {
      auto found = members.find(p.leader.pid());
      if (found == members.end()) {
        // Scanned and empty; a leader added during the scan waits for the next one.
        if (!sessions.contains(p.leader.pid())) return false;
        ended.push_back(std::move(p.leader));
        return true;
      }
      if (now >= p.deadline)
        for (pid_t pid : found->second) ::kill(pid, SIGKILL);
      return false;
    });
    lock.unlock();
    // Reaped only now: while the leader is unreaped its pid, the session id, cannot be reused.
    for (ChildProcess& leader : ended) leader.reap();
    ended.clear();
    lock.lock();
    changed_.notify_all();
    if (!pending_.empty()) changed_.wait_for(lock, kScanEvery);
  }
  running_ = false;
}

}  // namespace vorn
