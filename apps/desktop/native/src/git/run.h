#pragma once
// The one way into the machine's git: a process started directly in a folder, its output captured.
#include <string>
#include <string_view>
#include <vector>

#include "desk/result.h"
#include "git/records.h"

namespace vorn {

// Said by a git call that was stopped on request before it ended.
inline constexpr std::string_view kStopped = "git was stopped before it finished";

// git's whole standard output (lossy UTF-8, untrimmed) on exit code 0; otherwise its trimmed
// standard error (its trimmed standard output when it wrote nothing there), kStopped, "The folder {dir}
// no longer exists", or "git not runnable: {}" when it could not be started. git is looked up on the
// inherited PATH and runs in a session of its own without a terminal, with /dev/null as input,
// GIT_OPTIONAL_LOCKS=0, GIT_TERMINAL_PROMPT=0 and none of the variables that choose another repository.
desk::Result<std::string> run_git(std::string_view dir, const std::vector<std::string>& args);

// The arguments of a command that only reads the repository, so that it runs none of the programs
// the repository's own configuration names for its file-system monitor.
std::vector<std::string> reading(std::vector<std::string> args);

// True when dir lies inside a git working tree, also one that git refuses as owned by another
// user; every other failure is false.
bool is_git_repo(std::string_view dir);

desk::Result<GitStatus> read_status(std::string_view dir);

}  // namespace vorn
