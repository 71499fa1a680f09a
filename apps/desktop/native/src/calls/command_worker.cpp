#include "calls/command_worker.h"

#include <pthread.h>
#include <signal.h>

#include <vector>

namespace vorn {

namespace {
// Which worker and lane own the calling thread: set by each lane's thread, read by the jobs it runs.
thread_local CommandWorker* running_worker = nullptr;
thread_local void* running_lane = nullptr;
}  // namespace

CommandWorker::~CommandWorker() {
  stop();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (auto& [name, lane] : lanes_)
      if (lane.thread.joinable()) threads.push_back(std::move(lane.thread));
  }
  for (std::thread& t : threads) t.join();
}

void CommandWorker::post(const std::string& name, std::function<void()> job) {
  std::thread finished;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    Lane& lane = lanes_[name];
    lane.jobs.push_back(std::move(job));
    if (lane.running) return;
    // The lane's last thread has left its loop (running is cleared as its last step under the lock);
    // it is joined outside the lock.
    finished = std::move(lane.thread);
    lane.running = true;
    lane.thread = std::thread([this, &lane] { drain(lane); });
    pthread_setname_np(lane.thread.native_handle(), "git");
  }
  if (finished.joinable()) finished.join();
}

void CommandWorker::drain(Lane& lane) {
  running_worker = this;
  running_lane = &lane;
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (lane.jobs.empty() || stopped_) {
        lane.running = false;
        return;
      }
      job = std::move(lane.jobs.front());
      lane.jobs.pop_front();
    }
    job();
  }
}

void CommandWorker::stop() {
  std::vector<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (auto& [name, lane] : lanes_) {
    for (auto& job : lane.jobs) dropped.push_back(std::move(job));
    lane.jobs.clear();
    for (pid_t group : lane.groups) ::kill(-group, SIGKILL);
  }
  // The dropped calls go unanswered: their pages are going away.
}

bool CommandWorker::stop_running(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = lanes_.find(name);
  if (it == lanes_.end() || it->second.groups.empty()) return false;
  for (pid_t group : it->second.groups) {
    ::kill(-group, SIGTERM);
    it->second.stopped.insert(group);
  }
  return true;
}

bool CommandWorker::stop_requested(pid_t group) {
  std::lock_guard lock(mutex_);
  return static_cast<Lane*>(running_lane)->stopped.contains(group);
}

CommandWorker* CommandWorker::current() { return running_worker; }

void CommandWorker::track(pid_t group) {
  std::lock_guard lock(mutex_);
  if (stopped_) ::kill(-group, SIGKILL);
  static_cast<Lane*>(running_lane)->groups.insert(group);
}

bool CommandWorker::forget(pid_t group) {
  std::lock_guard lock(mutex_);
  Lane& lane = *static_cast<Lane*>(running_lane);
  lane.groups.erase(group);
  return lane.stopped.erase(group) > 0;
}

TrackedChild::TrackedChild(pid_t group) : worker_(CommandWorker::current()), group_(group) {
  if (worker_) worker_->track(group_);
}

bool TrackedChild::release() {
  if (worker_) stopped_ = worker_->forget(group_);
  worker_ = nullptr;
  return stopped_;
}

}  // namespace vorn
