/*
 * Git commands: small templates read the common argument shapes, reject on the first bad argument
 * and answer with the git operation's result, while log, diff and stop read their own. The folder
 * path is handed to git as given, without expand_home. git_stop_call maps the folder to its
 * repository lane on the command worker and asks the job running there to end.
 */
#include "calls/git.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "calls/command_worker.h"
#include "git/lane.h"
#include "git/repo.h"

namespace vorn {

namespace {

// Commands whose only argument is the folder.
template <class Op>
void path_only(desk::Invoke& call, Op op) {
  Args args(call);
  std::string path = args.string("path");
  if (args.reject_if_failed()) return;
  // If op returns a result, a failure rejects the call with its error text unchanged.
  answer(call, op(path));
}

// Commands taking the folder and one more text.
template <class Op>
void path_and_text(desk::Invoke& call, std::string_view key, Op op) {
  Args args(call);
  std::string path = args.string("path");
  std::string text = args.string(key);
  if (args.reject_if_failed()) return;
  answer(call, op(path, text));
}

template <class Op>
void path_and_files(desk::Invoke& call, Op op) {
  Args args(call);
  std::string path = args.string("path");
  // Every entry of files must be a string, or the whole call is rejected.
  std::vector<std::string> files = args.strings("files");
  if (args.reject_if_failed()) return;
  answer(call, op(path, files));
}

}  // namespace

void git_status_call(desk::AppHandle&, desk::Invoke& call) { path_only(call, git_status); }
void git_branches_call(desk::AppHandle&, desk::Invoke& call) { path_only(call, git_branches); }
void git_worktrees_call(desk::AppHandle&, desk::Invoke& call) { path_only(call, git_worktrees); }
void git_show_call(desk::AppHandle&, desk::Invoke& call) { path_and_text(call, "sha", git_show); }
void git_commit_call(desk::AppHandle&, desk::Invoke& call) { path_and_text(call, "message", git_commit); }
void git_checkout_call(desk::AppHandle&, desk::Invoke& call) { path_and_text(call, "branch", git_checkout); }
void git_stage_call(desk::AppHandle&, desk::Invoke& call) { path_and_files(call, git_stage); }
void git_unstage_call(desk::AppHandle&, desk::Invoke& call) { path_and_files(call, git_unstage); }

void git_log_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  std::optional<uint32_t> limit = args.optional_u32("limit");
  if (args.reject_if_failed()) return;
  // A missing or null limit falls back to kDefaultLogLimit; 0 is passed through as given.
  answer(call, git_log(path, limit.value_or(kDefaultLogLimit)));
}

void git_diff_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  std::optional<std::string> file = args.optional_string("file");
  std::optional<bool> staged = args.optional_bool("staged");
  // With a limit in bytes the answer is a record that can hold a large diff back.
  std::optional<uint32_t> limit = args.optional_u32("limit");
  if (args.reject_if_failed()) return;
  // staged defaults to false; with a limit the bounded record is answered, without one the plain
  // diff.
  if (limit) return answer(call, git_diff_within(path, file, staged.value_or(false), *limit));
  answer(call, git_diff(path, file, staged.value_or(false)));
}

void git_stop_call(desk::AppHandle& app, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  if (args.reject_if_failed()) return;
  // repository_lang maps the folder to its lane; the answer is a JSON boolean, false when no job
  // was running there.
  answer(call, desk::Json(app.state<CommandWorker>().stop_running(repository_lane(path))));
}

}  // namespace vorn
