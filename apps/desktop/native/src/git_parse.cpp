/*
 * Turns the text git prints into plain structures: porcelain v2 status into a GitStatus, single
 * log and branch records into entries, and a porcelain worktree listing into a list of
 * WorktreeEntry. The helpers in the anonymous namespace hand back string_views into the input, so
 * each value is copied into a std::string before it leaves the file. A number that does not parse
 * becomes 0, and a malformed tracked line or a short record is dropped rather than failing the
 * whole parse.
 */
#include "git_parse.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "text.h"

namespace vorn {

namespace {

// Separator between the fields of one log or branch record; record_fields splits on it.
constexpr char kUnit = '\x1f';

// Cut after every line feed; a carriage return before it goes too; no empty line after a final one.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Only a line that ends in a line feed loses its carriage return, so a final unterminated
    // "a\r" keeps it.
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Always yields at least one part and drops the separators: "" gives [""], and "a, b, " split on
// ", " gives ["a", "b", ""].
std::vector<std::string_view> split_on(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + sep.size());
  }
}

// Cuts at runs of white space, each as many bytes long as white_space_at reports; leading,
// trailing and repeated runs give no empty words.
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
  // Negatives are built downward, so the minimum parses without overflowing: for int32_t,
  // "-2147483648" reaches -214748364, and with digit 8 the bound is (min+8)/10 = -214748364, so it
  // passes. "2147483648" fails because 214748364 > (max-8)/10 = 214748363.
  Int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    Int digit = ch - '0';
    if (negative) {
      if (value < (std::numeric_limits<Int>::min() + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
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
    // Each space counts once, so a run of spaces counts as several fields; n = 8 on "1 XY sub mH
    // mI mW hH hI path" stops just before path.
    pos = line.find(' ', pos);
    if (pos == std::string_view::npos) return pos;
    ++pos;
  }
  return pos;
}

void strip_repeated(std::string_view& text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
}

// Shared first steps of the log and branch records: fields, or none when too few.
std::optional<std::vector<std::string_view>> record_fields(std::string_view piece, size_t needed) {
  // A piece of only white space, such as the one after the final record separator, is no record.
  // Leading line feeds are dropped because the line break git prints after each record begins the
  // next piece.
  if (trim_space(piece).empty()) return std::nullopt;
  while (piece.starts_with('\n')) piece.remove_prefix(1);
  auto fields = split_on(piece, std::string_view(&kUnit, 1));
  // More fields than needed are accepted; the callers read only the first `needed`.
  if (fields.size() < needed) return std::nullopt;
  return fields;
}

std::optional<FileChange> tracked_change(std::string_view line, int path_spaces) {
  // The XY code runs from column 2 to the next space. Each of its two letters is "." when that
  // side is unchanged, so ".M" gives false for the index letter and true for the worktree letter.
  size_t xy_end = line.find(' ', 2);
  if (xy_end == std::string_view::npos) return std::nullopt;
  std::string_view xy = line.substr(2, xy_end - 2);
  size_t path_at = after_nth_space(line, path_spaces);
  if (path_at == std::string_view::npos) return std::nullopt;
  std::string_view path = line.substr(path_at);
  // A rename or copy line has one more field, the score, and ends in "<path>\t<original path>", so
  // only the part before the tab is kept.
  if (path_spaces == 9) path = path.substr(0, path.find('\t'));
  if (path.empty()) return std::nullopt;
  return FileChange{std::string(path), std::string(xy), xy.size() >= 1 && xy[0] != '.', xy.size() >= 2 && xy[1] != '.'};
}

}  // namespace

// Header lines fill in the branch fields, "1" and "2" lines become tracked changes, and "?" lines
// become untracked ones. Any other line, such as "!" or "u", is skipped. Each substr offset is the
// length of the prefix just matched, for example 14 for "# branch.head ".
GitStatus parse_status(std::string_view text) {
  GitStatus status;
  for (std::string_view line : split_lines(text)) {
    if (line.starts_with("# branch.head ")) {
      status.branch = std::string(line.substr(14));
    } else if (line.starts_with("# branch.upstream ")) {
      status.upstream = std::string(line.substr(18));
    } else if (line.starts_with("# branch.ab ")) {
      // The words are "+<ahead> -<behind>", so "+2 -1" sets ahead to 2 and behind to 1; a word
      // that does not parse counts as 0.
      for (std::string_view word : split_words(line.substr(12))) {
        if (word.starts_with('+')) status.ahead = parse_signed<int32_t>(word.substr(1)).value_or(0);
        if (word.starts_with('-')) status.behind = parse_signed<int32_t>(word.substr(1)).value_or(0);
      }
    } else if (line.starts_with("1 ")) {
      if (auto change = tracked_change(line, 8)) status.changes.push_back(std::move(*change));
    } else if (line.starts_with("2 ")) {
      if (auto change = tracked_change(line, 9)) status.changes.push_back(std::move(*change));
    } else if (line.starts_with("? ")) {
      status.changes.push_back(FileChange{std::string(line.substr(2)), "??", false, true});
    }
  }
  return status;
}

// %D lists refs as "HEAD -> main, origin/main, tag: t". The arrow is stripped so the current
// branch reads as its bare name, and an empty piece (a commit with no refs) is dropped.
std::vector<std::string> split_decorations(std::string_view text) {
  std::vector<std::string> refs;
  for (std::string_view piece : split_on(text, ", ")) {
    if (piece.empty()) continue;
    strip_repeated(piece, "HEAD -> ");
    refs.emplace_back(piece);
  }
  return refs;
}

std::optional<LogEntry> parse_log_record(std::string_view piece) {
  // The fields come in the order git_log_args asks for them: hash, short hash, subject, author,
  // time and refs. A time that does not parse becomes 0.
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
  std::string_view name = f[0];
  // Names such as origin/HEAD only point at another branch, so they are left out rather than
  // listed twice.
  if (name.ends_with("/HEAD")) return std::nullopt;
  BranchEntry entry;
  entry.name = std::string(name);
  // %(HEAD) is "*" for the checked-out branch and a space for every other, hence the trim.
  entry.current = trim_space(f[1]) == "*";
  // Remote is judged from the short name alone: any slash makes it remote unless the name starts
  // with refs/heads.
  entry.remote = name.find('/') != std::string_view::npos && !name.starts_with("refs/heads");
  if (!f[2].empty()) entry.upstream = std::string(f[2]);
  entry.subject = std::string(f[3]);
  return entry;
}

// Each "worktree <path>" line closes the previous entry and opens a new one, and HEAD or branch
// lines that come before any worktree line are ignored. Only the first entry gets true from
// list.empty(), and porcelain output lists the main worktree first.
std::vector<WorktreeEntry> parse_worktrees(std::string_view text) {
  std::vector<WorktreeEntry> list;
  std::optional<WorktreeEntry> open;
  for (std::string_view line : split_lines(text)) {
    if (line.starts_with("worktree ")) {
      if (open) list.push_back(std::move(*open));
      open = WorktreeEntry{std::string(line.substr(9)), std::nullopt, std::nullopt, list.empty()};
    } else if (line.starts_with("HEAD ") && open) {
      open->head = std::string(line.substr(5));
    } else if (line.starts_with("branch ") && open) {
      std::string_view branch = line.substr(7);
      // "refs/heads/main" becomes "main".
      strip_repeated(branch, "refs/heads/");
      open->branch = std::string(branch);
    }
  }
  if (open) list.push_back(std::move(*open));
  return list;
}

}  // namespace vorn
