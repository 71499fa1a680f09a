#include "detect/probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "desk/unique_fd.h"
#include "processes/child_groups.h"
#include "processes/environment.h"
#include "processes/own_variables.h"
#include "processes/reap.h"
#include "processes/search_path.h"
#include "processes/spawn.h"
#include "text/text.h"

namespace vorn {

using desk::UniqueFd;

std::optional<std::string> read_until(int fd, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  constexpr size_t kKeep = 64 * 1024;  // far more than any first line
  std::string output;
  char chunk[4096];
  for (;;) {
    // Checked on every pass, not only when poll times out: output that never stops keeps poll
    // ready and would otherwise never reach the limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return output;
    if (output.size() < kKeep) output.append(chunk, static_cast<size_t>(n));
  }
}

namespace {

// Empty when unset or not valid UTF-8.
std::string utf8_env(const char* name) {
  const char* value = std::getenv(name);
  return value && is_utf8(value) ? value : std::string();
}

std::vector<std::string> probe_environment() {
  Environment env(environ);
  remove_own_variables(env);
  env.unset("PATH");
  env.set("PATH", tool_search_path());
  return std::move(env).entries();
}

// Standard output of the program, or nothing when it cannot start or outlives the limit.
std::optional<std::string> run_captured(const std::string& program, const std::string& argument,
                                        std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  UniqueFd out_read(fds[0]);
  UniqueFd out_write(fds[1]);

  ChildSpec child;
  child.argv = {program, argument};
  child.env = probe_environment();
  child.streams = {-1, out_write.get(), -1};
  // No terminal, so a probe cannot wait on one; its own group, so a timeout also ends what it started.
  child.leads = ChildSpec::Leads::Detached;
  child.search_path = false;
  auto spawned = spawn_child(child);
  out_write.reset();
  if (!spawned) return std::nullopt;
  const pid_t pid = spawned.value();
  TrackedChild tracked(pid);

  auto remaining_ms = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  };

  auto output = read_until(out_read.get(), deadline);
  if (!output) {
    tracked.release();
    kill_group_and_reap(pid);
    return std::nullopt;
  }
  for (;;) {
    if (reap_if_ended(pid)) break;
    if (remaining_ms() == 0) {
      tracked.release();
      kill_group_and_reap(pid);
      return std::nullopt;
    }
    ::usleep(5000);
  }
  return output;
}

}  // namespace

std::string tool_search_path() {
  // After the inherited entries: a tool is found where the user's own shell would find it.
  const char* path = std::getenv("PATH");
  return join_search_path(usable_entries(path ? path : ""), install_folders(utf8_env("HOME")));
}

std::optional<std::string> which(const std::string& name) {
  const std::string path = tool_search_path();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    std::string candidate = dir.back() == '/' ? dir + name : dir + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return lossy_utf8(candidate);
  }
  return std::nullopt;
}

std::optional<std::string> first_line_of(const std::string& program, const std::string& argument,
                                         std::chrono::milliseconds limit) {
  auto output = run_captured(program, argument, limit);
  if (!output) return std::nullopt;
  std::string text = lossy_utf8(*output);
  size_t newline = text.find('\n');
  if (newline != std::string::npos) {
    text.resize(newline);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  const char* space = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return std::nullopt;
  size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

std::string default_shell() {
  const char* shell = std::getenv("SHELL");
  return shell && is_utf8(shell) ? shell : "/bin/bash";
}

}  // namespace vorn
