/*
 * Records the process groups started on a thread so they can be signalled later. A
 * ThreadChildGroups scope points the thread-local at a ChildGroups, and each TrackedChild built on
 * that thread registers its group there until release. One mutex guards both sets and the killed
 * flag.
 */
#include "processes/child_groups.h"

#include <signal.h>

namespace vorn {

namespace {
// The groups of the calling thread: set by ThreadChildGroups, read by the children it starts.
thread_local ChildGroups* thread_groups = nullptr;
}  // namespace

void ChildGroups::track(pid_t group) {
  std::lock_guard lock(mutex_);
  // A group tracked after kill_all() is killed at once, so a child started during quit does not
  // outlive it.
  if (killed_) ::kill(-group, SIGKILL);
  groups_.insert(group);
}

bool ChildGroups::forget(pid_t group) {
  std::lock_guard lock(mutex_);
  groups_.erase(group);
  return stopped_.erase(group) > 0;
}

bool ChildGroups::stop_requested(pid_t group) const {
  std::lock_guard lock(mutex_);
  return stopped_.contains(group);
}

bool ChildGroups::terminate() {
  std::lock_guard lock(mutex_);
  if (groups_.empty()) return false;
  for (pid_t group : groups_) {
    ::kill(-group, SIGTERM);
    stopped_.insert(group);
  }
  return true;
}

void ChildGroups::kill_all() {
  std::lock_guard lock(mutex_);
  killed_ = true;
  for (pid_t group : groups_) ::kill(-group, SIGKILL);
}

ThreadChildGroups::ThreadChildGroups(ChildGroups& groups) : previous_(thread_groups) { thread_groups = &groups; }

ThreadChildGroups::~ThreadChildGroups() { thread_groups = previous_; }

TrackedChild::TrackedChild(pid_t group) : groups_(thread_groups), group_(group) {
  if (groups_) groups_->track(group_);
}

bool TrackedChild::release() {
  // stopped_ is kept after release, so a second call, such as the one from the destructor, returns
  // the same answer without touching the groups.
  if (groups_) stopped_ = groups_->forget(group_);
  groups_ = nullptr;
  return stopped_;
}

}  // namespace vorn
