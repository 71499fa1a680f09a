#include "git/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

#include "desk/unique_fd.h"
#include "git/parse.h"
#include "processes/child_groups.h"
#include "processes/environment.h"
#include "processes/missing_folder.h"
#include "processes/own_variables.h"
#include "processes/reap.h"
#include "processes/spawn.h"
#include "text/text.h"

extern char** environ;

namespace vorn {

namespace {

constexpr std::string_view kNotRunnable = "git not runnable: ";
// git's own words when the repository belongs to another user; the rest of its message says how to
// trust it.
constexpr std::string_view kDubiousOwnership = "detected dubious ownership";

std::vector<std::string> git_environment() {
  Environment env(environ);
  unset_repository_choice(env);
  remove_own_variables(env);
  for (std::string_view key : {"GIT_OPTIONAL_LOCKS", "GIT_TERMINAL_PROMPT"}) {
    env.unset(key);
    env.set(key, "0");
  }
  return std::move(env).entries();
}

// How long a git asked to stop may take to end (removing its lock files) before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(2);

// Reads both pipes to their end together, so neither can fill up and stall the child. A child asked
// to stop that still writes or holds its pipes after the grace time is killed with its group.
void drain(desk::UniqueFd& out_fd, desk::UniqueFd& err_fd, std::string& out, std::string& err,
           const TrackedChild& tracked, pid_t group) {
  char buf[65536];
  std::optional<std::chrono::steady_clock::time_point> asked;
  bool killed = false;
  while (out_fd || err_fd) {
    if (!killed && tracked.stop_requested()) {
      auto now = std::chrono::steady_clock::now();
      if (!asked) asked = now;
      if (now - *asked >= kStopGrace) {
        // Not reaped yet, so the group's id is still this child's.
        ::kill(-group, SIGKILL);
        killed = true;
      }
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (out_fd) fds[n++] = {out_fd.get(), POLLIN, 0};
    if (err_fd) fds[n++] = {err_fd.get(), POLLIN, 0};
    int ready = poll(fds, n, 200);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    for (nfds_t i = 0; i < n && ready > 0; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      desk::UniqueFd& fd = fds[i].fd == out_fd.get() ? out_fd : err_fd;
      std::string& sink = &fd == &out_fd ? out : err;
      ssize_t got = read(fd.get(), buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fd.reset();
      } else {
        sink.append(buf, static_cast<size_t>(got));
      }
    }
  }
}

}  // namespace

desk::Result<std::string> run_git(std::string_view dir, const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return desk::Error{std::string(kNotRunnable) + os_error_text(errno)};
  desk::UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return desk::Error{std::string(kNotRunnable) + os_error_text(errno)};
  desk::UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  ChildSpec child;
  child.argv.reserve(args.size() + 1);
  child.argv.emplace_back("git");
  child.argv.insert(child.argv.end(), args.begin(), args.end());
  child.cwd = std::string(dir);
  // git is looked up on the inherited PATH, which this copy keeps.
  child.env = git_environment();
  child.streams = {-1, out_write.get(), err_write.get()};
  // Its own session without a terminal: a hook that reads /dev/tty fails at once instead of being
  // stopped for ever, and a quit or a stop ends git together with the hooks it runs.
  child.leads = ChildSpec::Leads::Detached;
  auto pid = spawn_child(child);
  if (!pid) {
    if (auto gone = missing_folder(dir)) return desk::Error{std::move(*gone)};
    return desk::Error{std::string(kNotRunnable) + pid.error()};
  }
  out_write.reset();
  err_write.reset();

  TrackedChild tracked(pid.value());
  std::string out, err;
  drain(out_read, err_read, out, err, tracked, pid.value());
  bool stopped = tracked.release();

  // -1 only if someone else reaped the child; without its status it counts as failed.
  int status = reap(pid.value());
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return lossy_utf8(out);
  if (stopped) return desk::Error{std::string(kStopped)};
  // Some refusals ("nothing to commit") are written to standard output only.
  std::string reason(trim_space(lossy_utf8(err)));
  if (reason.empty()) reason = trim_space(lossy_utf8(out));
  return desk::Error{std::move(reason)};
}

std::vector<std::string> reading(std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", "core.fsmonitor=false"});
  return args;
}

bool is_git_repo(std::string_view dir) {
  auto out = run_git(dir, reading({"rev-parse", "--is-inside-work-tree"}));
  // A repository of another user is still one; git's refusal is what its pages then show.
  if (!out) return out.error().find(kDubiousOwnership) != std::string::npos;
  return trim_space(out.value()) == "true";
}

desk::Result<GitStatus> read_status(std::string_view dir) {
  auto out = run_git(dir, reading({"status", "--porcelain=v2", "--branch", "--untracked-files=all", "-z"}));
  if (!out) return desk::Error{out.error()};
  return parse_status(out.value());
}

}  // namespace vorn
