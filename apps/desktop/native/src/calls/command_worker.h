#pragma once
// Where commands that wait on outside programs (git, the tool probes) run, off the main thread. Jobs
// wait in lanes, one per repository: a lane runs one job at a time, in order of arrival, so two git
// runs never race on a repository's index, while a slow or stuck git holds only its own lane.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "processes/child_groups.h"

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

 private:
  struct Lane {
    std::deque<std::function<void()>> jobs;
    // The groups the running job's children lead (TrackedChild puts them there).
    ChildGroups groups;
    bool running = false;
    std::thread thread;
  };
  void drain(Lane& lane);

  std::mutex mutex_;
  std::map<std::string, Lane> lanes_;
  bool stopped_ = false;
};

}  // namespace vorn
