#include "terminals/spawn.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <unistd.h>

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

bool is_utf8(const std::string& s) { return lossy_utf8(s) == s; }

std::string key_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::optional<std::string> lookup(const std::vector<std::string>& env, const std::string& key) {
  for (const std::string& entry : env)
    if (key_of(entry) == key) return entry.substr(key.size() + 1);
  return std::nullopt;
}

void set(std::vector<std::string>& env, const std::string& key, const std::string& value) {
  for (std::string& entry : env) {
    if (key_of(entry) == key) {
      entry = key + "=" + value;
      return;
    }
  }
  env.push_back(key + "=" + value);
}

// The system takes these as C strings and would cut them at a NUL: "/a\0b" would run in "/a".
bool holds_nul(const SpawnRequest& request) {
  auto has = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (has(request.id) || has(request.cwd) || has(request.program)) return true;
  for (const std::string& arg : request.args)
    if (has(arg)) return true;
  return false;
}

}  // namespace

std::vector<std::string> session_environment(char** environ_, const std::string& id) {
  std::vector<std::string> env;
  for (char** e = environ_; e && *e; ++e) {
    std::string entry(*e);
    if (entry.find('=') == std::string::npos) continue;
    bool removed = false;
    for (const char* key : kRemoved) removed = removed || key_of(entry) == key;
    if (!removed) env.push_back(std::move(entry));
  }
  set(env, "TERM", "xterm-256color");
  set(env, "COLORTERM", "truecolor");
  set(env, "FORCE_COLOR", "3");
  set(env, "VORN_SESSION_ID", id);
  auto home = lookup(env, "HOME");
  if (home && is_utf8(*home)) {
    auto path = lookup(env, "PATH");
    std::string inherited = path && is_utf8(*path) ? *path : "";
    set(env, "PATH",
        *home + "/.local/bin:" + *home + "/.bun/bin:" + *home +
            "/.cargo/bin:/opt/homebrew/bin:/usr/local/bin:" + inherited);
  }
  return env;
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
  if (!spawned) return desk::Error{"spawn " + request.program + ": " + spawned.error()};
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
