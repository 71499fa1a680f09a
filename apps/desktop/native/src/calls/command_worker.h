#pragma once
// Where commands that wait on outside programs (git, the tool probes) run, off the main thread. Jobs
// wait in lanes, one per repository: a lane runs one job at a time, in order of arrival, so two git
// runs never race on a repository's index, while a slow or stuck git holds only its own lane.
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace vorn {

class CommandWorker {
 public:
  CommandWorker() = default;
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Runs `job` after every job posted before it to the same lane. Dropped once the worker has stopped.
  void post(const std::string& lane, std::function<void()> job);
  // At quit: drops the jobs still waiting and kills the process groups the running jobs started, so
  // no git (or hook of its) is left behind.
  void stop();
  // Asks the process groups of the job running in `lane`, if any, to end (SIGTERM, so git removes its
  // lock files); the job's runner kills them if they are still there a little later. Its later jobs
  // still run. False when nothing was running there.
  bool stop_running(const std::string& lane);

  // The worker whose thread calls this, or null on any other thread.
  static CommandWorker* current();
  // A job's child that leads its own process group: stop() kills that group until it is forgotten.
  // Forget it before reaping, so that a reused pid is never signalled. forget() tells whether the
  // group was killed by stop_running() meanwhile.
  void track(pid_t group);
  bool forget(pid_t group);
  bool stop_requested(pid_t group);

 private:
  struct Lane {
    std::deque<std::function<void()>> jobs;
    std::set<pid_t> groups;
    std::set<pid_t> stopped;  // groups stop_running() killed, until forgotten
    bool running = false;
    std::thread thread;
  };
  void drain(Lane& lane);

  std::mutex mutex_;
  std::map<std::string, Lane> lanes_;
  bool stopped_ = false;
};

// Tracks one child with the worker running this thread, if any, for the guard's lifetime.
class TrackedChild {
 public:
  explicit TrackedChild(pid_t group);
  ~TrackedChild() { release(); }
  TrackedChild(const TrackedChild&) = delete;
  TrackedChild& operator=(const TrackedChild&) = delete;
  // Forgets the child; true when it was stopped on request while tracked.
  bool release();
  // Whether stop_running() has asked this child to end.
  bool stop_requested() const { return worker_ && worker_->stop_requested(group_); }

 private:
  CommandWorker* worker_;
  pid_t group_;
  bool stopped_ = false;
};

}  // namespace vorn
