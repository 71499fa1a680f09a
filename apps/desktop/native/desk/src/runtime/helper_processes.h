#pragma once
// WebKit's helper processes (web, network) started by this process, and waiting for them to end.
// The network process writes out local storage when the web context is gone and ends after that, so
// its end is the only sign that the last writes of the pages are on disk.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace desk::detail {

// The arguments of a process, from /proc/<pid>/cmdline; none once the process has gone.
std::vector<std::string> command_line(pid_t pid);

// Children of this process that run a WebKit helper, directly or inside bubblewrap.
std::vector<pid_t> webkit_helper_children();

// Runs the main loop until every process in `pids` has ended or `limit` has passed. Returns the
// processes still running at the limit.
std::vector<pid_t> wait_for_processes(const std::vector<pid_t>& pids, std::chrono::milliseconds limit);

}  // namespace desk::detail
