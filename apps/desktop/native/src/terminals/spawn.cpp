#include "terminals/spawn.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "processes/environment.h"
#include "processes/missing_folder.h"
#include "processes/own_variables.h"
#include "processes/search_path.h"
#include "text/text.h"

namespace vorn {

namespace {

constexpr const char* kRemoved[] = {
    "CLAUDECODE",
    "CLAUDE_CODE_CHILD_SESSION",
    "CLAUDE_CODE_ENTRYPOINT",
    "CLAUDE_CODE_SSE_PORT",
    "CLAUDE_CODE_SESSION_ID",
    "CLAUDE_CONFIG_DIR",
    "ANTHROPIC_MODEL",
    "CODEX_SESSION_ID",
    "TERM_PROGRAM",
    "TERM_PROGRAM_VERSION",
    "VSCODE_GIT_IPC_HANDLE",
    "VSCODE_GIT_ASKPASS_MAIN",
    "VSCODE_GIT_ASKPASS_NODE",
    "VSCODE_INJECTION",
    "GIT_ASKPASS",
    "TMUX",
    "TMUX_PANE",
};

// The system takes these as C strings and would cut them at a NUL: "/a\0b" would run in "/a".
bool holds_nul(const SpawnRequest& request) {
  return has_nul(request.id) || has_nul(request.cwd) || has_nul(request.program) || has_nul(request.args);
}

}  // namespace

std::span<const char* const> removed_variables() { return kRemoved; }

std::vector<std::string> session_environment(char** environ_, const std::string& id) {
  Environment env(environ_);
  for (const char* key : kRemoved) env.unset(key);
  unset_repository_choice(env);
  remove_own_variables(env);
  env.set("TERM", "xterm-256color");
  env.set("COLORTERM", "truecolor");
  env.set("FORCE_COLOR", "3");
  env.set("VORN_SESSION_ID", id);
  // The install folders go in front of the inherited search path, so an agent installed for the
  // user is found before a system-wide one. Without PATH a program would search the system's
  // default folders, which stay behind them.
  auto home = env.get("HOME");
  auto path = env.get("PATH");
  if (home && is_utf8(*home))
    env.set("PATH", join_search_path(install_folders(*home), usable_entries(path ? *path : "/bin:/usr/bin")));
  else if (path)
    env.set("PATH", join_search_path(usable_entries(*path), {}));
  return std::move(env).entries();
}

desk::Result<desk::Done> spawn_session(Ptys& ptys, const SpawnRequest& request, desk::Channel channel) {
  if (holds_nul(request)) return desk::Error{"spawn " + request.program + ": nul byte found in provided data"};
  remove_session(ptys, request.id);

  auto opened = open_pty(request.rows, request.cols);
  if (!opened) return desk::Error{"openpty: " + opened.error()};
  auto& [master, slave] = *opened;

  CommandSpec spec;
  spec.argv.push_back(request.program);
  spec.argv.insert(spec.argv.end(), request.args.begin(), request.args.end());
  spec.cwd = request.cwd;
  spec.env = session_environment(environ, request.id);

  auto spawned = spawn_on(slave, spec);
  if (!spawned) {
    // A missing folder is named as such, not as a program that was not found.
    if (auto gone = missing_folder(request.cwd)) return desk::Error{std::move(*gone)};
    return desk::Error{"spawn " + request.program + ": " + spawned.error()};
  }
  slave.reset();  // the parent keeps only the master side
  ChildProcess child = std::move(*spawned);

  // On the two failures below the child is released unkilled; closing the master hangs it up. The
  // writer comes first: the reader writes the input that waits.
  auto writer = master.take_writer();
  if (!writer) return desk::Error{"writer: " + writer.error()};
  std::stop_source reader_stop;
  auto reader = master.clone_reader(*writer, reader_stop.get_token());
  if (!reader) return desk::Error{"reader: " + reader.error()};

  auto buffer = std::make_shared<OutputBuffer>(std::move(channel));
  try {
    std::thread(pump_output, std::move(*reader), buffer, reader_stop.get_token()).detach();
  } catch (const std::system_error&) {
    std::abort();
  }

  std::lock_guard lock(ptys.mutex);
  ptys.sessions.insert_or_assign(
      request.id, PtySession{std::move(master), std::move(*writer), std::move(child), buffer, std::move(reader_stop)});
  return desk::Done{};
}

}  // namespace vorn
