#pragma once
// The git commands as the router runs them: read the arguments, run git, answer the call.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void git_status_call(desk::AppHandle& app, desk::Invoke& call);
void git_log_call(desk::AppHandle& app, desk::Invoke& call);
void git_branches_call(desk::AppHandle& app, desk::Invoke& call);
void git_worktrees_call(desk::AppHandle& app, desk::Invoke& call);
void git_diff_call(desk::AppHandle& app, desk::Invoke& call);
void git_show_call(desk::AppHandle& app, desk::Invoke& call);
void git_stage_call(desk::AppHandle& app, desk::Invoke& call);
void git_unstage_call(desk::AppHandle& app, desk::Invoke& call);
void git_commit_call(desk::AppHandle& app, desk::Invoke& call);
void git_checkout_call(desk::AppHandle& app, desk::Invoke& call);
// Ends the git call running on the folder's repository (its whole process group, hooks included);
// answers whether one was running. Runs on the main thread, beside the queue it stops.
void git_stop_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
