#include "git_repo.h"

#include "fs_paths.h"
#include "git_parse.h"
#include "git_run.h"
#include "text.h"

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

}  // namespace

std::vector<std::string> git_log_args(uint32_t limit) {
  return {"log", "-" + std::to_string(limit), "--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%at%x1f%D%x1e"};
}

std::vector<std::string> git_diff_args(const std::optional<std::string>& file, bool staged) {
  std::vector<std::string> args = {"--no-pager", "diff", "--no-color", "-U3"};
  if (staged) args.emplace_back("--staged");
  if (file) {
    args.emplace_back("--");
    args.push_back(*file);
  }
  return args;
}

// --end-of-options keeps a value from the page that begins with "-" from being read as an option
// (--output=<file> would write a file) while every real revision still works.
std::vector<std::string> git_show_args(const std::string& sha) {
  return {"--no-pager", "show", "--no-color", "-U3", "--end-of-options", sha};
}

// The "--" after it makes git read the value only as a revision: a file name is refused rather than
// checked out over the file's unsaved changes.
std::vector<std::string> git_checkout_args(const std::string& branch) { return {"checkout", branch, "--"}; }

desk::Result<GitStatus> git_status(std::string_view path) { return read_status(expand_home(path)); }

desk::Result<std::vector<LogEntry>> git_log(std::string_view path, uint32_t limit) {
  return records<LogEntry>(path, git_log_args(limit), parse_log_record);
}

desk::Result<std::vector<BranchEntry>> git_branches(std::string_view path) {
  return records<BranchEntry>(path,
                              {"for-each-ref", "--sort=-committerdate",
                               "--format=%(refname:short)%1f%(HEAD)%1f%(upstream:short)%1f%(contents:subject)%1e",
                               "refs/heads", "refs/remotes"},
                              parse_branch_record);
}

desk::Result<std::vector<WorktreeEntry>> git_worktrees(std::string_view path) {
  auto out = run_git(expand_home(path), {"worktree", "list", "--porcelain"});
  if (!out) return desk::Error{out.error()};
  return parse_worktrees(out.value());
}

desk::Result<std::string> git_diff(std::string_view path, const std::optional<std::string>& file, bool staged) {
  return run_git(expand_home(path), git_diff_args(file, staged));
}

desk::Result<std::string> git_show(std::string_view path, const std::string& sha) {
  return run_git(expand_home(path), git_show_args(sha));
}

desk::Result<desk::Done> git_stage(std::string_view path, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"add", "--"};
  args.insert(args.end(), files.begin(), files.end());
  return discard(run_git(expand_home(path), args));
}

desk::Result<desk::Done> git_unstage(std::string_view path, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"restore", "--staged", "--"};
  args.insert(args.end(), files.begin(), files.end());
  return discard(run_git(expand_home(path), args));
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
