#include "child_spawn.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "child_reap.h"
#include "desk/unique_fd.h"
#include "text.h"

namespace vorn {

namespace {

using desk::UniqueFd;

constexpr const char* kShell = "/bin/sh";

bool holds_nul(const ChildSpec& spec) {
  auto has = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (spec.cwd && has(*spec.cwd)) return true;
  for (const std::string& s : spec.argv)
    if (has(s)) return true;
  for (const std::string& s : spec.env)
    if (has(s)) return true;
  return false;
}

// Where execvp would look for the program, using the child's own PATH.
std::vector<std::string> exec_candidates(const ChildSpec& spec) {
  const std::string& program = spec.argv.front();
  if (!spec.search_path || program.find('/') != std::string::npos) return {program};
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

// The shell's argument vector for a file it runs as a script: the shell, the file (filled in by
// the child), then the program's own arguments.
std::vector<char*> shell_argv_for(const ChildSpec& spec) {
  std::vector<char*> out{const_cast<char*>(kShell), nullptr};
  for (size_t i = 1; i < spec.argv.size(); ++i) out.push_back(const_cast<char*>(spec.argv[i].c_str()));
  out.push_back(nullptr);
  return out;
}

// Everything the child needs, made before the fork: the child may not allocate.
struct Prepared {
  const ChildSpec& spec;
  std::vector<std::string> candidates;
  std::vector<char*> argv;
  std::vector<char*> shell_argv;
  std::vector<char*> envp;
  int streams[3];
};

int exec_errno(Prepared& p) {
  int first = 0;
  for (const std::string& path : p.candidates) {
    execve(path.c_str(), p.argv.data(), p.envp.data());
    int e = errno;
    if (e == ENOEXEC && p.spec.shell_runs_plain_files) {
      // No "#!" line: like execvp, hand the file to the shell as a script.
      p.shell_argv[1] = const_cast<char*>(path.c_str());
      execve(kShell, p.shell_argv.data(), p.envp.data());
      return errno;
    }
    if (e == ENOENT || e == ENOTDIR) {
      if (!first) first = e;
      continue;
    }
    if (e == EACCES) {
      first = e;  // like execvp: remember it, keep looking
      continue;
    }
    return e;
  }
  return first ? first : ENOENT;
}

// Runs in the forked child: only async-signal-safe calls from here on. The error that stops it.
int start_in_child(Prepared& p) {
  // Dispositions first, while every signal is still blocked, then nothing blocked.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  using Leads = ChildSpec::Leads;
  if (p.spec.leads == Leads::Session && (setsid() < 0 || ioctl(p.streams[0], TIOCSCTTY, 0) < 0)) return errno;
  if (p.spec.leads == Leads::Group && setpgid(0, 0) < 0) return errno;

  // A stream already among 0-2 moves up first, so that placing one cannot overwrite another.
  int from[3];
  for (int i = 0; i < 3; ++i) {
    from[i] = p.streams[i];
    if (from[i] < 3 && (from[i] = fcntl(from[i], F_DUPFD_CLOEXEC, 3)) < 0) return errno;
  }
  for (int i = 0; i < 3; ++i)
    if (dup2(from[i], i) < 0) return errno;
  if (p.spec.cwd && chdir(p.spec.cwd->c_str()) < 0) return errno;
  // Descriptors that some library left inheritable must not reach the program.
  syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  return exec_errno(p);
}

}  // namespace

desk::Result<pid_t> spawn_child(const ChildSpec& spec) {
  if (spec.argv.empty() || spec.argv.front().empty()) return desk::Error{os_error_text(ENOENT)};
  // The system takes these as C strings and would cut them at a NUL: "/a\0b" would run in "/a".
  if (holds_nul(spec)) return desk::Error{"nul byte found in provided data"};

  Prepared p{spec, exec_candidates(spec), c_strings(spec.argv), shell_argv_for(spec), c_strings(spec.env), {}};
  UniqueFd null_in, null_out;
  for (int i = 0; i < 3; ++i) {
    p.streams[i] = spec.streams[i];
    if (p.streams[i] >= 0) continue;
    UniqueFd& null = i == 0 ? null_in : null_out;
    if (!null) null = UniqueFd(::open("/dev/null", (i == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
    if (!null) return desk::Error{os_error_text(errno)};
    p.streams[i] = null.get();
  }

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return desk::Error{os_error_text(errno)};
  UniqueFd report_read(pipe_fds[0]);
  UniqueFd report_write(pipe_fds[1]);

  // Blocked across the fork, so that no handler of ours runs in the child before it resets them.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  pid_t pid = ::fork();
  if (pid == 0) {
    int err = start_in_child(p);
    ssize_t ignored = ::write(report_write.get(), &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  int fork_errno = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return desk::Error{os_error_text(fork_errno)};

  // The report pipe closes on a successful exec; anything read from it is the error.
  report_write.reset();
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    reap(pid);
    return desk::Error{os_error_text(child_errno)};
  }
  return pid;
}

}  // namespace vorn
