#pragma once
// The one way into the machine's git: a process started directly in a folder, its output captured.
#include <string>
#include <string_view>
#include <vector>

#include "desk/result.h"
#include "git/records.h"

namespace vorn {

// git's whole standard output (lossy UTF-8, untrimmed) on exit code 0; otherwise its trimmed
// standard error (its trimmed standard output when it wrote nothing there), or "git not runnable: {}" when it could not
// be started. git is looked up on the inherited PATH and gets /dev/null as input, GIT_OPTIONAL_LOCKS=0 and
// GIT_TERMINAL_PROMPT=0.
desk::Result<std::string> run_git(std::string_view dir, const std::vector<std::string>& args);

// True when dir lies inside a git working tree; every failure is false.
bool is_git_repo(std::string_view dir);

desk::Result<GitStatus> read_status(std::string_view dir);

}  // namespace vorn
