/*
 * Runs git as a child process in a given folder and returns its standard output, or its trimmed
 * standard error as the error when git fails or cannot start. run_git checks its input, makes the
 * pipes and spawn actions, starts git with an edited copy of the environment, drains both pipes
 * and then reaps the child. is_git_repo and read_status are thin callers of run_git. Output passes
 * through lossy_utf8 before it is returned.
 */
#include "git_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child_reap.h"
#include "desk/unique_fd.h"
#include "git_parse.h"
#include "text.h"

extern char** environ;

namespace vorn {

namespace {

constexpr std::string_view kNotRunnable = "git not runnable: ";

// Copies this process's environment and replaces any GIT_OPTIONAL_LOCKS and GIT_TERMINAL_PROMPT
// with 0, so reads take no optional locks and git never waits at a credential prompt.
std::vector<std::string> git_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    if (entry.starts_with("GIT_OPTIONAL_LOCKS=") || entry.starts_with("GIT_TERMINAL_PROMPT=")) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("GIT_OPTIONAL_LOCKS=0");
  env.emplace_back("GIT_TERMINAL_PROMPT=0");
  return env;
}

// The array points into texts, so texts must outlive it and must not be resized; the trailing
// nullptr ends the list as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Owns a file-actions object so it is destroyed on every return path of run_git.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Reads both pipes to their end together, so neither can fill up and stall the child.
void drain(desk::UniqueFd& out_fd, desk::UniqueFd& err_fd, std::string& out, std::string& err) {
  char buf[65536];
  while (out_fd || err_fd) {
    pollfd fds[2];
    nfds_t n = 0;
    if (out_fd) fds[n++] = {out_fd.get(), POLLIN, 0};
    if (err_fd) fds[n++] = {err_fd.get(), POLLIN, 0};
    // Waits with no timeout, so run_git lasts as long as git keeps either pipe open.
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    for (nfds_t i = 0; i < n; ++i) {
      // A hang-up without data still leads to a read; it returns 0 and closes that pipe, and the
      // loop ends once both are closed.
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

Outcome<std::string> run_git(std::string_view dir, const std::vector<std::string>& args) {
  // A NUL byte would cut short the C strings handed to spawn, so such input is refused before
  // anything starts.
  if (dir.find('\0') != std::string_view::npos) return Error{std::string(kNotRunnable) + "nul byte found in provided data"};
  for (const auto& a : args) {
    if (a.find('\0') != std::string::npos) return Error{std::string(kNotRunnable) + "nul byte found in provided data"};
  }

  int out_pipe[2], err_pipe[2];
  // Both pipes are close-on-exec; only the copies made by dup2 reach git, as descriptors 1 and 2.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return Error{std::string(kNotRunnable) + os_error_text(errno)};
  desk::UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return Error{std::string(kNotRunnable) + os_error_text(errno)};
  desk::UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  std::string dir_text(dir);
  SpawnActions actions;
  // Standard input is /dev/null, so a command that tries to read input gets end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), err_write.get(), STDERR_FILENO);
  // Whatever else the process holds open stays out of git.
  posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  posix_spawn_file_actions_addchdir_np(actions.get(), dir_text.c_str());

  std::vector<std::string> argv_texts;
  argv_texts.reserve(args.size() + 1);
  argv_texts.emplace_back("git");
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  auto argv = pointers(argv_texts);
  auto env_texts = git_environment();
  auto envp = pointers(env_texts);

  pid_t pid = 0;
  // posix_spawnp searches the PATH of this process's own environment.
  int rc = posix_spawnp(&pid, "git", actions.get(), nullptr, argv.data(), envp.data());
  if (rc != 0) return Error{std::string(kNotRunnable) + os_error_text(rc)};
  // The parent's write ends are closed so that the pipes reach end of file when git exits;
  // otherwise drain would never return.
  out_write.reset();
  err_write.reset();

  std::string out, err;
  drain(out_read, err_read, out, err);

  // -1 only if someone else reaped the child; without its status it counts as failed.
  int status = reap(pid);
  // Success needs a normal exit with status 0. A signal or a nonzero code returns standard error
  // as the error text, which may be empty.
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return lossy_utf8(out);
  return Error{std::string(trim_space(lossy_utf8(err)))};
}

bool is_git_repo(std::string_view dir) {
  // Any failure, including git not being found, counts as not a repository.
  auto out = run_git(dir, {"rev-parse", "--is-inside-work-tree"});
  return out && trim_space(out.value()) == "true";
}

Outcome<GitStatus> read_status(std::string_view dir) {
  // Untracked files are listed one by one rather than collapsed into their folders.
  auto out = run_git(dir, {"status", "--porcelain=v2", "--branch", "--untracked-files=all"});
  if (!out) return Error{out.error()};
  return parse_status(out.value());
}

}  // namespace vorn
