#pragma once
// Ending and reaping the programs this process starts.
#include <sys/types.h>

#include <map>
#include <set>
#include <vector>

namespace vorn {

// Waits for the child to end, through interruptions: its wait status, or -1 when it is not
// ours to wait for (already reaped elsewhere).
int reap(pid_t pid);

// Reaps the child if it has ended, without waiting: false while it still runs, true once it is
// gone (reaped now, or not ours to reap).
bool reap_if_ended(pid_t pid);

// Kills the child's process group and the child itself, so helpers it started go too (the
// child alone when it leads no group), then reaps it.
void kill_group_and_reap(pid_t pid);

// Hangs up a terminal's programs as a closing terminal does: SIGHUP, then SIGCONT for stopped
// jobs, to the terminal's foreground process group (read from its master) and to its session's
// leader.
void hang_up(int master_fd, pid_t leader);

// The processes of each of `sessions` (by session id) that have not ended; zombies are left out.
std::map<pid_t, std::vector<pid_t>> session_members(const std::set<pid_t>& sessions);

}  // namespace vorn
