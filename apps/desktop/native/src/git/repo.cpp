#include "git/repo.h"

#include <algorithm>

#include "files/paths.h"
#include "git/parse.h"
#include "git/run.h"
#include "text/text.h"

namespace vorn {

namespace {

template <class T, class Parse>
desk::Result<std::vector<T>> records(std::string_view path, const std::vector<std::string>& args, Parse parse) {
  auto out = run_git(expand_home(path), reading(args));
  if (!out) return desk::Error{out.error()};
  std::vector<T> list;
  std::string_view rest = out.value();
  while (true) {
    auto cut = rest.find('\x1e');
    if (auto entry = parse(rest.substr(0, cut))) list.push_back(std::move(*entry));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return list;
}

desk::Result<desk::Done> discard(desk::Result<std::string> out) {
  if (!out) return desk::Error{out.error()};
  return desk::Done{};
}

// Diff headers name files as they are (git still C-quotes control characters, quotes and
// backslashes), and a path from the page is a file name, never a pattern.
std::vector<std::string> with_names(std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", "core.quotePath=false", "--literal-pathspecs"});
  return args;
}

// False on an unborn branch (a new repository before its first commit).
bool has_commits(const std::string& dir) {
  return bool(run_git(dir, reading({"rev-parse", "-q", "--verify", "HEAD"})));
}

// The path a staged rename or copy of file came from, if it is one.
std::optional<std::string> staged_source(const std::vector<FileChange>& changes, const std::string& file) {
  for (const FileChange& c : changes) {
    if (c.path == file && c.from && (c.status.starts_with('R') || c.status.starts_with('C'))) return c.from;
  }
  return std::nullopt;
}

// Where a project's folder sits in its repository: git's paths are from the top, the page's from the
// folder. Outside a working tree (a bare repository, a .git folder) the folder is its own top.
struct Place {
  std::string top;
  std::string prefix;  // the folder below the top, "/"-ended, or empty
  std::string from_top(const std::string& rel) const { return prefix + rel; }
};

Place place_of(const std::string& dir) {
  auto out = run_git(dir, reading({"rev-parse", "--show-toplevel", "--show-prefix"}));
  if (!out) return {dir, ""};
  std::string_view text = out.value();
  auto end = text.find('\n');
  if (end == std::string_view::npos || end == 0) return {dir, ""};
  std::string_view rest = text.substr(end + 1);
  if (rest.ends_with('\n')) rest.remove_suffix(1);
  return {std::string(text.substr(0, end)), std::string(rest)};
}

std::vector<std::string> from_top(const Place& at, const std::vector<std::string>& files) {
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const std::string& file : files) out.push_back(at.from_top(file));
  return out;
}

// The folder's part of a whole repository's status, its paths made relative to the folder.
GitStatus folder_part(GitStatus status, const std::string& prefix) {
  if (prefix.empty()) return status;
  std::erase_if(status.changes, [&](const FileChange& c) { return !c.path.starts_with(prefix); });
  for (FileChange& c : status.changes) c.path.erase(0, prefix.size());
  return status;
}

// for-each-ref prints subjects as stored; the log turns them into UTF-8 from the commit's own
// encoding. Subjects that did not decode are read again the log's way.
void decode_subjects(const std::string& dir, std::vector<BranchEntry>& branches) {
  std::vector<std::string> args = {"log", "--no-walk=unsorted", "--format=%H%x1f%s%x1e"};
  for (const BranchEntry& b : branches)
    if (b.subject.find("\xEF\xBF\xBD") != std::string::npos && !b.commit.empty()) args.push_back(b.commit);
  if (args.size() == 3) return;
  args.emplace_back("--");
  auto out = run_git(dir, reading(args));
  if (!out) return;
  std::string_view rest = out.value();
  while (!rest.empty()) {
    auto cut = rest.find('\x1e');
    std::string_view record = rest.substr(0, cut);
    while (auto after = after_prefix(record, "\n")) record = *after;
    auto unit = record.find('\x1f');
    if (unit != std::string_view::npos) {
      std::string_view sha = record.substr(0, unit);
      for (BranchEntry& b : branches)
        if (b.commit == sha) b.subject = std::string(record.substr(unit + 1));
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
}

}  // namespace

std::vector<std::string> git_log_args(uint32_t limit) {
  return {"log", "-" + std::to_string(limit), "--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%at%x1f%D%x1e"};
}

std::vector<std::string> git_diff_args(const std::optional<std::string>& file, bool staged,
                                       const std::optional<std::string>& renamed_from) {
  // Reading never runs the diff programs or text conversions the repository's configuration names.
  std::vector<std::string> args =
      reading(with_names({"--no-pager", "diff", "--no-color", "--no-ext-diff", "--no-textconv", "-U3"}));
  if (staged) args.emplace_back("--staged");
  if (file) {
    // Both sides of a rename must be in the pathspec, or git shows an added file.
    if (renamed_from) args.emplace_back("-M");
    args.emplace_back("--");
    if (renamed_from) args.push_back(*renamed_from);
    args.push_back(*file);
  }
  return args;
}

// --end-of-options keeps a value from the page that begins with "-" from being read as an option
// (--output=<file> would write a file) while every real revision still works.
std::vector<std::string> git_show_args(const std::string& sha) {
  return reading(with_names(
      {"--no-pager", "show", "--no-color", "--no-ext-diff", "--no-textconv", "-U3", "--end-of-options", sha}));
}

// The "--" after it makes git read the value only as a revision: a file name is refused rather than
// checked out over the file's unsaved changes.
std::vector<std::string> git_checkout_args(const std::string& branch) { return {"checkout", branch, "--"}; }

desk::Result<GitStatus> git_status(std::string_view path) {
  Place at = place_of(expand_home(path));
  auto status = read_status(at.top);
  if (!status) return desk::Error{status.error()};
  return folder_part(std::move(status).value(), at.prefix);
}

desk::Result<std::vector<LogEntry>> git_log(std::string_view path, uint32_t limit) {
  auto list = records<LogEntry>(path, git_log_args(limit), parse_log_record);
  // A branch without commits has no history, which is no failure.
  std::string dir = expand_home(path);
  if (!list && !has_commits(dir) && run_git(dir, reading({"symbolic-ref", "-q", "HEAD"})))
    return std::vector<LogEntry>{};
  return list;
}

desk::Result<std::vector<BranchEntry>> git_branches(std::string_view path) {
  auto list =
      records<BranchEntry>(path,
                           {"for-each-ref", "--sort=-committerdate",
                            "--format=%(refname)%1f%(HEAD)%1f%(upstream:short)%1f%(contents:subject)%1f%(upstream:"
                            "track)%1f%(objectname)%1e",
                            "refs/heads", "refs/remotes"},
                           parse_branch_record);
  if (list) decode_subjects(expand_home(path), list.value());
  return list;
}

desk::Result<std::vector<WorktreeEntry>> git_worktrees(std::string_view path) {
  auto out = run_git(expand_home(path), reading({"worktree", "list", "--porcelain", "-z"}));
  if (!out) return desk::Error{out.error()};
  return parse_worktrees(out.value());
}

desk::Result<std::string> git_diff(std::string_view path, const std::optional<std::string>& file, bool staged) {
  Place at = place_of(expand_home(path));
  std::optional<std::string> target = file;
  if (target) {
    target = at.from_top(*target);
  } else if (!at.prefix.empty()) {
    target = at.prefix;  // the folder's part only
  }
  std::optional<std::string> from;
  if (staged && file) {
    if (auto status = read_status(at.top)) from = staged_source(status.value().changes, *target);
  }
  return run_git(at.top, git_diff_args(target, staged, from));
}

desk::Result<BoundedDiff> git_diff_within(std::string_view path, const std::optional<std::string>& file, bool staged,
                                          size_t limit) {
  auto out = git_diff(path, file, staged);
  if (!out) return desk::Error{out.error()};
  return bound_diff(std::move(out).value(), limit);
}

desk::Result<std::string> git_show(std::string_view path, const std::string& sha) {
  return run_git(expand_home(path), git_show_args(sha));
}

// update-index rather than add: add matches every index entry against every path given, which
// takes seconds for thousands of paths in a large tree; update-index takes each path as a name.
// It stages new, changed and deleted files and resolves conflicts as add does.
// The paths are the folder's, as its status lists them; git takes them from the repository's top.
desk::Result<desk::Done> git_stage(std::string_view path, const std::vector<std::string>& files) {
  Place at = place_of(expand_home(path));
  std::vector<std::string> args = {"update-index", "--add", "--remove", "--"};
  for (const std::string& file : from_top(at, files)) {
    // An untracked repository inside is listed as "name/", which update-index would skip.
    args.push_back(file.ends_with('/') ? file.substr(0, file.size() - 1) : file);
  }
  return discard(run_git(at.top, args));
}

desk::Result<desk::Done> git_unstage(std::string_view path, const std::vector<std::string>& files) {
  Place at = place_of(expand_home(path));
  const std::string& dir = at.top;
  std::vector<std::string> paths = from_top(at, files);
  // Unstaging a rename alone would leave its old path staged as deleted.
  if (auto status = read_status(dir)) {
    for (const std::string& file : from_top(at, files)) {
      auto from = staged_source(status.value().changes, file);
      if (from && std::find(paths.begin(), paths.end(), *from) == paths.end()) paths.push_back(*from);
    }
  }
  // restore needs a HEAD to restore from; before the first commit reset empties the entries instead.
  std::vector<std::string> args = with_names(has_commits(dir) ? std::vector<std::string>{"restore", "--staged", "--"}
                                                              : std::vector<std::string>{"reset", "-q", "--"});
  args.insert(args.end(), paths.begin(), paths.end());
  return discard(run_git(dir, args));
}

desk::Result<std::string> git_commit(std::string_view path, const std::string& message) {
  if (trim_space(message).empty()) return desk::Error{"commit message is empty"};
  return run_git(expand_home(path), {"commit", "-m", message});
}

desk::Result<std::string> git_checkout(std::string_view path, const std::string& branch) {
  // checkout reads --end-of-options as a path before git 2.44, so a value that git would take as an
  // option is refused here instead. No branch name begins with "-"; "-" alone is the previous branch.
  if (branch.size() > 1 && branch[0] == '-') return desk::Error{"not a branch or revision: " + branch};
  return run_git(expand_home(path), git_checkout_args(branch));
}

}  // namespace vorn
