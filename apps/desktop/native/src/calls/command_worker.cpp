#include "calls/command_worker.h"

#include <pthread.h>
#include <signal.h>

namespace vorn {

namespace {
// Which worker owns the calling thread: set once by each worker's own thread, read by the jobs it runs.
thread_local CommandWorker* running_worker = nullptr;
}  // namespace

CommandWorker::CommandWorker() : thread_([this] { loop(); }) {
  pthread_setname_np(thread_.native_handle(), "commands");
}

CommandWorker::~CommandWorker() {
  stop();
  thread_.join();
}

void CommandWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void CommandWorker::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(jobs_);
    for (pid_t group : groups_) ::kill(-group, SIGKILL);
  }
  wake_.notify_one();
  // The dropped calls go unanswered outside the lock: their pages are going away.
}

CommandWorker* CommandWorker::current() { return running_worker; }

void CommandWorker::track(pid_t group) {
  std::lock_guard lock(mutex_);
  if (stopped_) ::kill(-group, SIGKILL);
  groups_.insert(group);
}

void CommandWorker::forget(pid_t group) {
  std::lock_guard lock(mutex_);
  groups_.erase(group);
}

void CommandWorker::loop() {
  running_worker = this;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

TrackedChild::TrackedChild(pid_t group) : worker_(CommandWorker::current()), group_(group) {
  if (worker_) worker_->track(group_);
}

void TrackedChild::release() {
  if (worker_) worker_->forget(group_);
  worker_ = nullptr;
}

}  // namespace vorn
