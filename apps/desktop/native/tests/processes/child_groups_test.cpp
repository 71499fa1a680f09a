// The groups a thread's children lead, kept for whoever runs that thread's work: asked to end, or
// killed at quit, and forgotten before their leader is reaped.
#include "processes/child_groups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>

#include "processes/reap.h"
#include "processes/spawn.h"

namespace {

using vorn::ChildGroups;
using vorn::ThreadChildGroups;
using vorn::TrackedChild;

// A child that sleeps until a signal ends it, leading its own group.
pid_t sleeper() {
  vorn::ChildSpec spec;
  spec.argv = {"/bin/sleep", "30"};
  spec.leads = vorn::ChildSpec::Leads::Group;
  auto pid = vorn::spawn_child(spec);
  if (!pid) std::abort();
  return *pid;
}

// The signal that ended the child; 0 when it ended otherwise.
int ending_signal(pid_t pid) {
  int status = vorn::reap(pid);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(ChildGroups, WhatEndsATrackedChildAndWhatItsGuardSays) {
  enum class Ending { Terminate, KillAll, KillAllBeforeTracking };
  struct Case {
    const char* name;
    Ending ending;
    int signal;
    bool asked_to_stop;
  } cases[] = {
      {"asked to end", Ending::Terminate, SIGTERM, true},
      {"killed at quit", Ending::KillAll, SIGKILL, false},
      {"tracked after the quit", Ending::KillAllBeforeTracking, SIGKILL, false},
  };
  for (const Case& c : cases) {
    ChildGroups groups;
    const ThreadChildGroups scope(groups);
    if (c.ending == Ending::KillAllBeforeTracking) groups.kill_all();
    const pid_t pid = sleeper();
    std::optional<TrackedChild> tracked(std::in_place, pid);
    EXPECT_FALSE(tracked->stop_requested()) << c.name;
    if (c.ending == Ending::Terminate) {
      EXPECT_TRUE(groups.terminate()) << c.name;
    } else if (c.ending == Ending::KillAll) {
      groups.kill_all();
    }
    EXPECT_EQ(tracked->stop_requested(), c.asked_to_stop) << c.name;
    EXPECT_EQ(tracked->release(), c.asked_to_stop) << c.name;
    EXPECT_FALSE(groups.terminate()) << c.name << ": forgotten once released";
    tracked.reset();
    EXPECT_EQ(ending_signal(pid), c.signal) << c.name;
  }
}

TEST(ChildGroups, AThreadWithoutGroupsTracksNothingAndAScopeEndsWithItsGroups) {
  ChildGroups groups;
  { const ThreadChildGroups scope(groups); }
  const pid_t pid = sleeper();
  TrackedChild tracked(pid);
  EXPECT_FALSE(groups.terminate()) << "the scope was over when the child started";
  EXPECT_FALSE(tracked.stop_requested());
  EXPECT_FALSE(tracked.release());
  vorn::kill_group_and_reap(pid);
}

}  // namespace
