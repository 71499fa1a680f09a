#include "calls/router.h"

#include <string_view>

#include "calls/appearance.h"
#include "calls/clipboard.h"
#include "calls/command_worker.h"
#include "calls/detect.h"
#include "calls/files.h"
#include "calls/git.h"
#include "calls/lifecycle.h"
#include "calls/projects.h"
#include "calls/storage.h"
#include "calls/terminals.h"
#include "calls/tray.h"
#include "calls/worktree.h"
#include "git/lane.h"

namespace vorn {

namespace {

using Command = void (*)(desk::AppHandle& app, desk::Invoke& call);

// Where a command runs: on the main thread, or on the worker when it waits on an outside program.
enum class Runs { Here, OnWorker };

struct Route {
  std::string_view name;
  Command run;
  Runs runs = Runs::Here;
};

// Each command reads its own arguments, in its fixed order, and answers the call once.
constexpr Route kRoutes[] = {
    {"git_status", git_status_call, Runs::OnWorker},
    {"git_log", git_log_call, Runs::OnWorker},
    {"git_branches", git_branches_call, Runs::OnWorker},
    {"git_worktrees", git_worktrees_call, Runs::OnWorker},
    {"git_diff", git_diff_call, Runs::OnWorker},
    {"git_show", git_show_call, Runs::OnWorker},
    {"git_stage", git_stage_call, Runs::OnWorker},
    {"git_unstage", git_unstage_call, Runs::OnWorker},
    {"git_commit", git_commit_call, Runs::OnWorker},
    {"git_checkout", git_checkout_call, Runs::OnWorker},
    {"git_worktree_add", git_worktree_add_call, Runs::OnWorker},
    {"git_worktree_remove", git_worktree_remove_call, Runs::OnWorker},
    {"git_stop", git_stop_call},
    {"inspect_project", inspect_project_call, Runs::OnWorker},
    {"missing_folders", missing_folders_call},
    {"pick_folder", pick_folder_call},
    {"list_dir", list_dir_call},
    {"read_file", read_file_call},
    {"write_file", write_file_call},
    {"pty_spawn", pty_spawn_call},
    {"pty_write", pty_write_call},
    {"pty_resize", pty_resize_call},
    {"pty_kill", pty_kill_call},
    {"pty_alive", pty_alive_call},
    {"pty_tail", pty_tail_call},
    {"pty_attach", pty_attach_call},
    {"pty_watch", pty_watch_call},
    {"pty_running", pty_running_call},
    {"clipboard_write", clipboard_write_call},
    {"clipboard_read", clipboard_read_call},
    {"tray_refresh", tray_refresh_call},
    {"tray_open", tray_open_call},
    {"tray_panel_close", tray_panel_close_call},
    {"default_shell", default_shell_call},
    {"detect_tools", detect_tools_call, Runs::OnWorker},
    {"detect_agents", detect_agents_call, Runs::OnWorker},
    {"app_quit", app_quit_call},
    {"storage_check", storage_check_call, Runs::OnWorker},
    {"window_theme", window_theme_call},
};

// A call on a folder waits behind the earlier calls on that folder's repository only.
std::string lane_of(const desk::Invoke& call) {
  const desk::Json& args = call.payload().json();
  if (!args.is_object()) return {};
  auto path = args.find("path");
  if (path == args.end() || !path->is_string()) return {};
  return repository_lane(path->get_ref<const std::string&>());
}

}  // namespace

bool dispatch_command(desk::AppHandle& app, desk::Invoke& call) {
  for (const Route& route : kRoutes) {
    if (route.name != call.command()) continue;
    if (route.runs == Runs::Here) {
      route.run(app, call);
      return true;
    }
    // The job keeps no window: the last hold on one must not be let go off the main thread.
    desk::Invoke job(call.command(), call.payload(), nullptr, call.resolver(), nullptr);
    app.state<CommandWorker>().post(lane_of(call),
                                    [&app, run = route.run, job = std::move(job)]() mutable { run(app, job); });
    return true;
  }
  return false;
}

}  // namespace vorn
