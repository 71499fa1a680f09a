#pragma once
// The session worktree commands as the router runs them, with the worktrees kept in the data folder.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void git_worktree_add_call(desk::AppHandle& app, desk::Invoke& call);
void git_worktree_remove_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
