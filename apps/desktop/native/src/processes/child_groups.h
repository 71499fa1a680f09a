#pragma once
// The process groups a thread's children lead, kept where whoever runs work on that thread can end
// them: at quit, or when a call is stopped on request.
#include <sys/types.h>

#include <mutex>
#include <set>

namespace vorn {

class ChildGroups {
 public:
  ChildGroups() = default;
  ChildGroups(const ChildGroups&) = delete;
  ChildGroups& operator=(const ChildGroups&) = delete;

  // A group joins while its child runs; one tracked after kill_all() is killed at once.
  void track(pid_t group);
  // Forget a group before reaping its leader, so that a reused pid is never signalled. True when
  // terminate() asked it to end meanwhile.
  bool forget(pid_t group);
  bool stop_requested(pid_t group) const;
  // Asks every tracked group to end (SIGTERM, so git removes its lock files); false when none is.
  bool terminate();
  // Kills every tracked group, and any tracked later.
  void kill_all();

 private:
  mutable std::mutex mutex_;
  std::set<pid_t> groups_;
  std::set<pid_t> stopped_;  // groups terminate() asked to end, until forgotten
  bool killed_ = false;
};

// Makes `groups` the calling thread's for the scope's lifetime: the children the thread starts
// meanwhile are tracked there.
class ThreadChildGroups {
 public:
  explicit ThreadChildGroups(ChildGroups& groups);
  ~ThreadChildGroups();
  ThreadChildGroups(const ThreadChildGroups&) = delete;
  ThreadChildGroups& operator=(const ThreadChildGroups&) = delete;

 private:
  ChildGroups* previous_;
};

// Tracks one child leading its own group with the calling thread's groups, if it has any, for the
// guard's lifetime.
class TrackedChild {
 public:
  explicit TrackedChild(pid_t group);
  ~TrackedChild() { release(); }
  TrackedChild(const TrackedChild&) = delete;
  TrackedChild& operator=(const TrackedChild&) = delete;
  // Forgets the child; true when it was asked to end while tracked.
  bool release();
  // Whether its group has been asked to end.
  bool stop_requested() const { return groups_ && groups_->stop_requested(group_); }

 private:
  ChildGroups* groups_;
  pid_t group_;
  bool stopped_ = false;
};

}  // namespace vorn
