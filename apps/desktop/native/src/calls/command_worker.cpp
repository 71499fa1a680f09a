#include "calls/command_worker.h"

#include <pthread.h>

#include <vector>

namespace vorn {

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
  const ThreadChildGroups scope(lane.groups);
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
    lane.groups.kill_all();
  }
  // The dropped calls go unanswered: their pages are going away.
}

bool CommandWorker::stop_running(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = lanes_.find(name);
  return it != lanes_.end() && it->second.groups.terminate();
}

}  // namespace vorn
