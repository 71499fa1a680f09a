/*
 * Parses git's machine output: status porcelain v2 records, unit-separated log and branch records,
 * worktree lines, and diffs to be bounded in size. The splitting helpers return views into the
 * caller's text, so every result is copied into strings before returning. bound_diff keeps headers
 * but drops hunk lines once a diff is over the limit, counting per file what it dropped.
 */
#include "git/parse.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "text/text.h"

namespace vorn {

namespace {

// Separates the fields inside one log or branch record.
constexpr char kUnit = '\x1f';

// Always yields at least one part: text without sep is one part, and a trailing sep yields an
// empty last part, so "a,b," split on "," gives "a", "b" and "".
std::vector<std::string_view> split_on(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + sep.size());
  }
}

// Runs of white space, as white_space_at measures them, separate words; an empty word is never
// produced.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0, start = 0;
  while (i < text.size()) {
    size_t n = white_space_at(text.substr(i));
    if (n) {
      if (i > start) words.push_back(text.substr(start, i - start));
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

// Optional sign, then at least one digit and nothing else; overflow is no number.
template <class Int>
std::optional<Int> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  Int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    Int digit = ch - '0';
    if (negative) {
      // Checked before multiplying, so value * 10 - digit stays at or above min. Negatives build
      // downward, so int32 "-2147483648" parses even though its magnitude exceeds max.
      if (value < (std::numeric_limits<Int>::min() + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      // For int32 at value 214748364, digit 7 passes (2147483647) while digit 8 fails, since (max
      // - 8) / 10 is 214748363.
      if (value > (std::numeric_limits<Int>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  return value;
}

// Position just after the n-th space of line, or npos.
size_t after_nth_space(std::string_view line, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find(' ', pos);
    if (pos == std::string_view::npos) return pos;
    ++pos;
  }
  return pos;
}

void strip_repeated(std::string_view& text, std::string_view prefix) {
  while (auto rest = after_prefix(text, prefix)) text = *rest;
}

// Shared first steps of the log and branch records: fields, or none when too few.
std::optional<std::vector<std::string_view>> record_fields(std::string_view piece, size_t needed) {
  if (trim_space(piece).empty()) return std::nullopt;
  // Line feeds left before a record are dropped, so the first field starts clean.
  strip_repeated(piece, "\n");
  auto fields = split_on(piece, std::string_view(&kUnit, 1));
  if (fields.size() < needed) return std::nullopt;
  return fields;
}

// "1", "2" and "u" entries: XY follows the kind; the path follows the given number of spaces.
std::optional<FileChange> tracked_change(std::string_view record, int path_spaces) {
  // Searching from 2 skips the kind letter and its space, so xy is the second field, such as ".M".
  size_t xy_end = record.find(' ', 2);
  if (xy_end == std::string_view::npos) return std::nullopt;
  std::string_view xy = record.substr(2, xy_end - 2);
  // Only the leading spaces are counted, so a path containing spaces stays whole.
  size_t path_at = after_nth_space(record, path_spaces);
  if (path_at == std::string_view::npos) return std::nullopt;
  std::string_view path = record.substr(path_at);
  if (path.empty()) return std::nullopt;
  // A '.' in XY means unchanged on that side: ".M" is unstaged only, and "M." is staged only.
  return FileChange{std::string(path), std::string(xy), xy.size() >= 1 && xy[0] != '.', xy.size() >= 2 && xy[1] != '.'};
}

std::vector<std::string_view> split_records(std::string_view text) {
  // A trailing NUL leaves one empty record after splitting, which is dropped here.
  std::vector<std::string_view> records = split_on(text, std::string_view("\0", 1));
  if (!records.empty() && records.back().empty()) records.pop_back();
  return records;
}

}  // namespace

GitStatus parse_status(std::string_view text) {
  GitStatus status;
  bool counted = false;  // git leaves the counts out when the upstream is gone
  auto records = split_records(text);
  for (size_t i = 0; i < records.size(); ++i) {
    std::string_view record = records[i];
    if (auto branch = after_prefix(record, "# branch.head ")) {
      status.branch = std::string(*branch);
    } else if (auto upstream = after_prefix(record, "# branch.upstream ")) {
      status.upstream = std::string(*upstream);
    } else if (auto counts = after_prefix(record, "# branch.ab ")) {
      counted = true;
      for (std::string_view word : split_words(*counts)) {
        // The words "+3" and "-1" give ahead 3 and behind 1; a number that does not parse counts
        // as 0.
        if (auto ahead = after_prefix(word, "+")) status.ahead = parse_signed<int32_t>(*ahead).value_or(0);
        if (auto behind = after_prefix(word, "-")) status.behind = parse_signed<int32_t>(*behind).value_or(0);
      }
    } else if (record.starts_with("1 ")) {
      if (auto change = tracked_change(record, 8)) status.changes.push_back(std::move(*change));
    } else if (record.starts_with("2 ")) {
      // The path it was renamed or copied from is the next record.
      std::optional<std::string_view> from;
      // ++i consumes the origin record, so it is not examined again as a record of its own.
      if (i + 1 < records.size()) from = records[++i];
      if (auto change = tracked_change(record, 9)) {
        if (from && !from->empty()) change->from = std::string(*from);
        status.changes.push_back(std::move(*change));
      }
    } else if (record.starts_with("u ")) {
      // Unmerged: listed with the unstaged changes, so that staging the file marks it resolved.
      if (auto change = tracked_change(record, 10)) {
        change->staged = false;
        change->unstaged = true;
        status.changes.push_back(std::move(*change));
      }
    } else if (auto untracked = after_prefix(record, "? ")) {
      status.changes.push_back(FileChange{std::string(*untracked), "??", false, true});
    }
  }
  // An upstream without a "# branch.ab" line marks the upstream as gone.
  status.gone = status.upstream && !counted;
  return status;
}

std::vector<std::string> split_decorations(std::string_view text) {
  std::vector<std::string> refs;
  for (std::string_view piece : split_on(text, ", ")) {
    if (piece.empty()) continue;
    // For example "HEAD -> main, origin/main" gives "main" and "origin/main".
    strip_repeated(piece, "HEAD -> ");
    refs.emplace_back(piece);
  }
  return refs;
}

std::optional<LogEntry> parse_log_record(std::string_view piece) {
  // Needs six fields: four texts, then a signed 64-bit number (0 when it does not parse), then the
  // decoration list.
  auto fields = record_fields(piece, 6);
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  return LogEntry{std::string(f[0]),
                  std::string(f[1]),
                  std::string(f[2]),
                  std::string(f[3]),
                  parse_signed<int64_t>(f[4]).value_or(0),
                  split_decorations(f[5])};
}

std::optional<BranchEntry> parse_branch_record(std::string_view piece) {
  auto fields = record_fields(piece, 4);
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  // The full ref tells local from remote; a slash in the name tells nothing.
  std::string_view ref = f[0];
  BranchEntry entry;
  if (auto local = after_prefix(ref, "refs/heads/")) {
    ref = *local;
  } else if (auto remote = after_prefix(ref, "refs/remotes/")) {
    ref = *remote;
    // A remote's HEAD alias, such as "origin/HEAD", is not a branch and is skipped.
    if (ref.ends_with("/HEAD")) return std::nullopt;
    entry.remote = true;
  } else {
    return std::nullopt;
  }
  if (ref.empty()) return std::nullopt;
  entry.name = std::string(ref);
  entry.current = trim_space(f[1]) == "*";
  if (!f[2].empty()) entry.upstream = std::string(f[2]);
  entry.subject = std::string(f[3]);
  // The fifth and sixth fields are read only when present.
  if (f.size() > 4) entry.gone = f[4] == "[gone]";
  if (f.size() > 5) entry.commit = std::string(f[5]);
  return entry;
}

std::vector<WorktreeEntry> parse_worktrees(std::string_view text) {
  std::vector<WorktreeEntry> list;
  std::optional<WorktreeEntry> open;
  for (std::string_view line : split_records(text)) {
    if (auto path = after_prefix(line, "worktree ")) {
      if (open) list.push_back(std::move(*open));
      // The last member is true only for the first worktree listed, since list is still empty at
      // that point.
      open = WorktreeEntry{std::string(*path), std::nullopt, std::nullopt, list.empty()};
    } else if (!open) {
      // Lines before the first "worktree " line belong to no entry and are ignored.
      continue;
    } else if (auto head = after_prefix(line, "HEAD ")) {
      open->head = std::string(*head);
    } else if (auto branch = after_prefix(line, "branch ")) {
      // Once: a branch may itself be named "refs/heads/x".
      open->branch = std::string(after_prefix(*branch, "refs/heads/").value_or(*branch));
    } else if (line == "prunable" || line.starts_with("prunable ")) {
      open->prunable = true;
    }
  }
  if (open) list.push_back(std::move(*open));
  return list;
}

BoundedDiff bound_diff(std::string text, size_t limit) {
  // Within the limit, the diff passes through whole and nothing is held.
  if (text.size() <= limit) return {std::move(text), std::nullopt};
  BoundedDiff out;
  std::vector<HeldFile> held;
  bool in_hunk = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    // whole keeps the line feed for copying; line drops it for matching.
    std::string_view whole = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end);
    rest.remove_prefix(whole.size());
    if (line.starts_with("diff --git ") || line.starts_with("diff --cc ")) {
      held.emplace_back();
      in_hunk = false;
    } else if (!held.empty() && line.starts_with("@@")) {
      in_hunk = true;
    }
    // Headers, and anything before the first file header, are copied out. Lines from a hunk header
    // until the next file header are only counted.
    if (!in_hunk) {
      out.text.append(whole);
      continue;
    }
    // The rows as the page's diff reader makes them.
    HeldFile& file = held.back();
    // Context lines, empty lines and hunk headers count as rows. Other lines, such as ones
    // starting with a backslash, count as nothing.
    if (line.starts_with("@@") || line.empty() || line.starts_with(' ')) {
      ++file.rows;
    } else if (line.starts_with('+')) {
      ++file.adds;
      ++file.rows;
    } else if (line.starts_with('-')) {
      ++file.dels;
      ++file.rows;
    }
  }
  out.held = std::move(held);
  return out;
}

}  // namespace vorn
