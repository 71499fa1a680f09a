#pragma once
// Records built from git's machine-readable output, written as JSON in field order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/json.h"
#include "text/json.h"

namespace vorn {

struct FileChange {
  std::string path;
  std::string status;  // git's XY code, "??" for untracked
  bool staged = false;
  bool unstaged = false;
  // For a rename or copy, the path it came from. Not written: diff and unstage use it.
  std::optional<std::string> from;
};

struct GitStatus {
  std::string branch = "HEAD";
  std::optional<std::string> upstream;
  int32_t ahead = 0;
  int32_t behind = 0;
  bool gone = false;  // the upstream is named but no longer exists
  std::vector<FileChange> changes;
};

struct LogEntry {
  std::string sha;
  std::string short_sha;  // written as "short"
  std::string subject;
  std::string author;
  int64_t timestamp = 0;
  std::vector<std::string> refs;
};

struct BranchEntry {
  std::string name;
  bool current = false;
  bool remote = false;
  std::optional<std::string> upstream;
  std::string subject;
  bool gone = false;   // its upstream no longer exists
  std::string commit;  // the hash it points at; not written
};

struct WorktreeEntry {
  std::string path;
  std::optional<std::string> branch;
  std::optional<std::string> head;
  bool is_main = false;
  bool prunable = false;  // its folder is gone; "git worktree prune" would remove it
};

// What is left of a diff too large to send: each file's lines before its first hunk, and its rows
// counted (hunk headers, added, removed and context lines) so the page can say what it holds back.
struct HeldFile {
  int64_t adds = 0;
  int64_t dels = 0;
  int64_t rows = 0;
};

struct BoundedDiff {
  std::string text;
  std::optional<std::vector<HeldFile>> held;  // one per file, in order; none when text is the whole diff
};

desk::Json to_json(const FileChange& change);
desk::Json to_json(const GitStatus& status);
desk::Json to_json(const LogEntry& entry);
desk::Json to_json(const BranchEntry& entry);
desk::Json to_json(const WorktreeEntry& entry);
desk::Json to_json(const HeldFile& file);
desk::Json to_json(const BoundedDiff& diff);

}  // namespace vorn
