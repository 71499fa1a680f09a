#include "pty_system.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>
#include <utility>

#include "child_reap.h"
#include "text.h"

namespace vorn {

namespace {

std::string last_error() { return os_error_text(errno); }

PtyResult<UniqueFd> dup_cloexec(int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return last_error();
  return UniqueFd(copy);
}

}  // namespace

ssize_t PtyReader::read(std::span<unsigned char> into) {
  for (;;) {
    ssize_t n = ::read(fd_.get(), into.data(), into.size());
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<std::string> PtyWriter::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> PtyMaster::resize(uint16_t rows, uint16_t cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(fd_.get(), TIOCSWINSZ, &size) != 0) return last_error();
  return std::nullopt;
}

PtyResult<PtyReader> PtyMaster::clone_reader() const {
  auto fd = dup_cloexec(fd_.get());
  if (auto* error = std::get_if<std::string>(&fd)) return *error;
  return PtyReader(std::get<UniqueFd>(std::move(fd)));
}

PtyResult<PtyWriter> PtyMaster::take_writer() {
  if (writer_taken_) return std::string("cannot take writer more than once");
  auto fd = dup_cloexec(fd_.get());
  if (auto* error = std::get_if<std::string>(&fd)) return *error;
  writer_taken_ = true;
  return PtyWriter(std::get<UniqueFd>(std::move(fd)));
}

PtyResult<PtyPair> open_pty(uint16_t rows, uint16_t cols) {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return last_error();
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_error();
  char name[PATH_MAX];
  if (int rc = ::ptsname_r(master.get(), name, sizeof name); rc != 0) return os_error_text(rc);
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return last_error();
  PtyMaster pty(std::move(master));
  if (auto error = pty.resize(rows, cols)) return *error;
  return PtyPair{std::move(pty), std::move(slave)};
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

void ChildProcess::kill_and_reap() {
  if (pid_ <= 0) return;
  // The whole group, so helpers the program started in its terminal go too.
  kill_group_and_reap(std::exchange(pid_, -1));
}

void ChildProcess::release() {
  if (pid_ <= 0) return;
  pid_t pid = pid_;
  pid_ = -1;
  if (::waitpid(pid, nullptr, WNOHANG) != 0) return;  // reaped now, or not ours to reap
  // Still running: not ours to stop, but ours to reap when it ends.
  std::thread([pid] { reap(pid); }).detach();
}

namespace {

// Where execvp would look for a bare name, using the child's own PATH.
std::vector<std::string> exec_candidates(const CommandSpec& spec) {
  const std::string& program = spec.argv.front();
  if (program.find('/') != std::string::npos) return {program};
  std::string path = "/bin:/usr/bin";
  for (const std::string& entry : spec.env) {
    if (entry.rfind("PATH=", 0) == 0) {
      path = entry.substr(5);
      break;
    }
  }
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

constexpr const char* kShell = "/bin/sh";

// The shell's argument vector for a file it runs as a script: the shell, the file (filled in by
// the child), then the program's own arguments.
std::vector<char*> shell_argv_for(const CommandSpec& spec) {
  std::vector<char*> out{const_cast<char*>(kShell), nullptr};
  for (size_t i = 1; i < spec.argv.size(); ++i) out.push_back(const_cast<char*>(spec.argv[i].c_str()));
  out.push_back(nullptr);
  return out;
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void exec_child(int slave, int report, const CommandSpec& spec, const std::vector<std::string>& candidates,
                             char* const* argv, char** shell_argv, char* const* envp) {
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);

  int err = 0;
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) err = errno;
  if (!err) {
    for (int target = 0; target < 3; ++target) {
      if (dup2(slave, target) < 0) {
        err = errno;
        break;
      }
    }
  }
  if (!err && slave > 2) close(slave);
  if (!err && chdir(spec.cwd.c_str()) < 0) err = errno;
  if (!err) {
    // Descriptors that some library left inheritable must not reach the program.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    int first = 0;
    for (const std::string& path : candidates) {
      execve(path.c_str(), argv, envp);
      int e = errno;
      if (e == ENOEXEC) {
        // No "#!" line: like execvp, hand the file to the shell as a script.
        shell_argv[1] = const_cast<char*>(path.c_str());
        execve(kShell, shell_argv, envp);
        first = errno;
        break;
      }
      if (e == ENOENT || e == ENOTDIR) {
        if (!first) first = e;
        continue;
      }
      if (e == EACCES) {
        first = e;  // like execvp: remember it, keep looking
        continue;
      }
      first = e;
      break;
    }
    err = first ? first : ENOENT;
  }
  ssize_t ignored = write(report, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

}  // namespace

PtyResult<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec) {
  if (spec.argv.empty() || spec.argv.front().empty()) return os_error_text(ENOENT);
  const std::vector<std::string> candidates = exec_candidates(spec);
  std::vector<char*> argv = c_strings(spec.argv);
  std::vector<char*> shell_argv = shell_argv_for(spec);
  std::vector<char*> envp = c_strings(spec.env);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return last_error();
  UniqueFd report_read(pipe_fds[0]);
  UniqueFd report_write(pipe_fds[1]);

  pid_t pid = ::fork();
  if (pid < 0) return last_error();
  if (pid == 0) exec_child(slave.get(), report_write.get(), spec, candidates, argv.data(), shell_argv.data(), envp.data());

  report_write.reset();
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    reap(pid);
    return os_error_text(child_errno);
  }
  return ChildProcess(pid);
}

}  // namespace vorn
