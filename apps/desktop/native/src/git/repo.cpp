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
  auto out = run_git(expand_home(path), args);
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
bool has_commits(const std::string& dir) { return bool(run_git(dir, {"rev-parse", "-q", "--verify", "HEAD"})); }

// The path a staged rename or copy of file came from, if it is one.
std::optional<std::string> staged_source(const std::vector<FileChange>& changes, const std::string& file) {
  for (const FileChange& c : changes) {
    if (c.path == file && c.from && (c.status.starts_with('R') || c.status.starts_with('C'))) return c.from;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> git_log_args(uint32_t limit) {
  return {"log", "-" + std::to_string(limit), "--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%at%x1f%D%x1e"};
}

std::vector<std::string> git_diff_args(const std::optional<std::string>& file, bool staged,
                                       const std::optional<std::string>& renamed_from) {
  std::vector<std::string> args = with_names({"--no-pager", "diff", "--no-color", "-U3"});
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
  return with_names({"--no-pager", "show", "--no-color", "-U3", "--end-of-options", sha});
}

// The "--" after it makes git read the value only as a revision: a file name is refused rather than
// checked out over the file's unsaved changes.
std::vector<std::string> git_checkout_args(const std::string& branch) { return {"checkout", branch, "--"}; }

desk::Result<GitStatus> git_status(std::string_view path) { return read_status(expand_home(path)); }

desk::Result<std::vector<LogEntry>> git_log(std::string_view path, uint32_t limit) {
  auto list = records<LogEntry>(path, git_log_args(limit), parse_log_record);
  // A branch without commits has no history, which is no failure.
  std::string dir = expand_home(path);
  if (!list && !has_commits(dir) && run_git(dir, {"symbolic-ref", "-q", "HEAD"})) return std::vector<LogEntry>{};
  return list;
}

desk::Result<std::vector<BranchEntry>> git_branches(std::string_view path) {
  return records<BranchEntry>(
      path,
      {"for-each-ref", "--sort=-committerdate",
       "--format=%(refname)%1f%(HEAD)%1f%(upstream:short)%1f%(contents:subject)%1e", "refs/heads", "refs/remotes"},
      parse_branch_record);
}

desk::Result<std::vector<WorktreeEntry>> git_worktrees(std::string_view path) {
  auto out = run_git(expand_home(path), {"worktree", "list", "--porcelain", "-z"});
  if (!out) return desk::Error{out.error()};
  return parse_worktrees(out.value());
}

desk::Result<std::string> git_diff(std::string_view path, const std::optional<std::string>& file, bool staged) {
  std::string dir = expand_home(path);
  std::optional<std::string> from;
  if (staged && file) {
    if (auto status = read_status(dir)) from = staged_source(status.value().changes, *file);
  }
  return run_git(dir, git_diff_args(file, staged, from));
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
desk::Result<desk::Done> git_stage(std::string_view path, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"update-index", "--add", "--remove", "--"};
  for (const std::string& file : files) {
    // An untracked repository inside is listed as "name/", which update-index would skip.
    args.push_back(file.ends_with('/') ? file.substr(0, file.size() - 1) : file);
  }
  return discard(run_git(expand_home(path), args));
}

desk::Result<desk::Done> git_unstage(std::string_view path, const std::vector<std::string>& files) {
  std::string dir = expand_home(path);
  std::vector<std::string> paths = files;
  // Unstaging a rename alone would leave its old path staged as deleted.
  if (auto status = read_status(dir)) {
    for (const std::string& file : files) {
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
