#pragma once
// Parsers of git's machine-readable output. They never fail: what they cannot use is skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/records.h"

namespace vorn {

// Output of "status --porcelain=v2 --branch -z": NUL-terminated records, names unquoted.
GitStatus parse_status(std::string_view text);
// One piece of the log output cut at 0x1E.
std::optional<LogEntry> parse_log_record(std::string_view piece);
// The ref names of a log record's decoration field.
std::vector<std::string> split_decorations(std::string_view text);
// One piece of the for-each-ref output cut at 0x1E; its first field is the full ref name.
std::optional<BranchEntry> parse_branch_record(std::string_view piece);
// Output of "worktree list --porcelain -z".
std::vector<WorktreeEntry> parse_worktrees(std::string_view text);
// A diff of at most limit bytes whole; a longer one as its file headers and each file's counts.
BoundedDiff bound_diff(std::string text, size_t limit);

}  // namespace vorn
