#include "calls/worktree.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "git/worktree.h"

namespace vorn {

namespace {

template <class Op>
void path_and_branch(desk::AppHandle& app, desk::Invoke& call, Op op) {
  Args args(call);
  std::string path = args.string("path");
  std::string branch = args.string("branch");
  if (args.reject_if_failed()) return;
  answer(call, op(worktrees_root(app.context().config.identifier), path, branch));
}

}  // namespace

// Answers null when the branch is taken, so the page can pick another name.
void git_worktree_add_call(desk::AppHandle& app, desk::Invoke& call) { path_and_branch(app, call, git_worktree_add); }

void git_worktree_remove_call(desk::AppHandle& app, desk::Invoke& call) {
  path_and_branch(app, call, git_worktree_remove);
}

}  // namespace vorn
