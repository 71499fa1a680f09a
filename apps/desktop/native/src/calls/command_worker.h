#pragma once
// The thread for commands that wait on outside programs (git, the tool probes): one job at a time,
// in order of arrival, so two git runs never race on a repository's index, while the main thread
// goes on with the windows and the terminals.
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace vorn {

class CommandWorker {
 public:
  CommandWorker();
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Runs `job` after every job posted before it. Dropped once the worker has stopped.
  void post(std::function<void()> job);
  // At quit: drops the jobs still waiting and kills the process groups the running job started, so
  // no git (or hook of its) is left behind.
  void stop();

  // The worker whose thread calls this, or null on any other thread.
  static CommandWorker* current();
  // A job's child that leads its own process group: stop() kills that group until it is forgotten.
  // Forget it before reaping, so that a reused pid is never signalled.
  void track(pid_t group);
  void forget(pid_t group);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::set<pid_t> groups_;
  bool stopped_ = false;
  std::thread thread_;
};

// Tracks one child with the worker running this thread, if any, for the guard's lifetime.
class TrackedChild {
 public:
  explicit TrackedChild(pid_t group);
  ~TrackedChild() { release(); }
  TrackedChild(const TrackedChild&) = delete;
  TrackedChild& operator=(const TrackedChild&) = delete;
  void release();

 private:
  CommandWorker* worker_;
  pid_t group_;
};

}  // namespace vorn
