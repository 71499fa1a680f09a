#pragma once
// The ten git operations of the pages. Each expands a leading "~/" of path and checks nothing else, so
// git (or the runner) reports missing folders and non-repositories.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/result.h"
#include "git/records.h"

namespace vorn {

inline constexpr uint32_t kDefaultLogLimit = 60;

desk::Result<GitStatus> git_status(std::string_view path);
desk::Result<std::vector<LogEntry>> git_log(std::string_view path, uint32_t limit);
desk::Result<std::vector<BranchEntry>> git_branches(std::string_view path);
desk::Result<std::vector<WorktreeEntry>> git_worktrees(std::string_view path);
desk::Result<std::string> git_diff(std::string_view path, const std::optional<std::string>& file, bool staged);
// The same diff, whole up to limit bytes; beyond that only what tells what it holds back.
desk::Result<BoundedDiff> git_diff_within(std::string_view path, const std::optional<std::string>& file, bool staged,
                                          size_t limit);
desk::Result<std::string> git_show(std::string_view path, const std::string& sha);
desk::Result<desk::Done> git_stage(std::string_view path, const std::vector<std::string>& files);
desk::Result<desk::Done> git_unstage(std::string_view path, const std::vector<std::string>& files);
desk::Result<std::string> git_commit(std::string_view path, const std::string& message);
// A branch beginning with "-" (other than "-" itself) is refused before git runs.
desk::Result<std::string> git_checkout(std::string_view path, const std::string& branch);

// The argument lists, apart so tests can check what git is given.
std::vector<std::string> git_log_args(uint32_t limit);
// renamed_from: the old path of a staged rename, diffed together with file.
std::vector<std::string> git_diff_args(const std::optional<std::string>& file, bool staged,
                                       const std::optional<std::string>& renamed_from = std::nullopt);
std::vector<std::string> git_show_args(const std::string& sha);
std::vector<std::string> git_checkout_args(const std::string& branch);

}  // namespace vorn
