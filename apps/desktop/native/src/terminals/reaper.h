#pragma once
// The end of a stopped terminal: once it has been hung up, its programs get a short grace to end,
// then whatever is left in its session is killed and the session's leader reaped. Processes that
// left the session (setsid) are not the terminal's any more and are left alone, as a terminal does.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "terminals/pty.h"

namespace vorn {

inline constexpr std::chrono::milliseconds kHangUpGrace{300};

class SessionReaper {
 public:
  SessionReaper() = default;
  ~SessionReaper();
  SessionReaper(const SessionReaper&) = delete;
  SessionReaper& operator=(const SessionReaper&) = delete;

  // Takes a hung-up terminal's leader; its session is ended in the background, so no caller waits
  // out the grace.
  void add(ChildProcess leader);
  // Waits until every session handed over has ended.
  void finish();

 private:
  struct Pending {
    ChildProcess leader;
    std::chrono::steady_clock::time_point deadline;
  };
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Pending> pending_;
  bool running_ = false;  // the thread runs while anything is pending, then ends
  std::thread thread_;
};

}  // namespace vorn
