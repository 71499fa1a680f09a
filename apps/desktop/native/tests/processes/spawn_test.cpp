/*
 * Starts real children through spawn_child and checks what they end up with: their process group,
 * session and controlling terminal, their blocked and ignored signals, and how program lookup, the
 * working folder and bad arguments are reported. run sends the child's standard output into a
 * pipe, drops the parent's write end so that reading ends when the child exits, and then reaps it.
 * The children print /proc/self/stat and /proc/self/status, which place_in and signal_set read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "desk/unique_fd.h"
#include "processes/reap.h"
#include "processes/spawn.h"

namespace {

namespace fs = std::filesystem;
using desk::UniqueFd;
using Leads = vorn::ChildSpec::Leads;

struct Pipe {
  UniqueFd read, write;
};

Pipe make_pipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of children unless they are passed as a stream.
  if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// A terminal's two ends, opened here rather than through the terminals' own layer, which is built on
// this one.
struct Terminal {
  UniqueFd master, slave;
};

std::optional<Terminal> open_terminal() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return std::nullopt;
  Terminal terminal{UniqueFd(master), UniqueFd(slave)};
  // openpty leaves both ends inheritable, so close-on-exec is set here; only what the spec passes
  // reaches a child.
  for (int fd : {master, slave}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return terminal;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// What the child's output says, and its exit status; the error text when it did not start.
struct Ran {
  pid_t pid = -1;
  std::string output;
  int status = -1;
  std::optional<std::string> error;
};

Ran run(vorn::ChildSpec spec) {
  Pipe out = make_pipe();
  spec.streams[1] = out.write.get();
  auto pid = vorn::spawn_child(spec);
  // Without closing the parent's write end, the pipe would keep a writer after the child exits and
  // read_all would never see end of file.
  out.write.reset();
  Ran ran;
  if (!pid) {
    ran.error = pid.error();
    return ran;
  }
  ran.pid = pid.value();
  ran.output = read_all(out.read.get());
  // The child is reaped only after its output is drained.
  ran.status = vorn::reap(ran.pid);
  return ran;
}

std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

// Fields 5-7 of /proc/<pid>/stat: process group, session, controlling terminal.
struct Place {
  long group = 0, session = 0, tty = 0;
};

Place place_in(const std::string& output) {
  const std::string stat = output.substr(0, output.find('\n'));  // /proc/<pid>/stat is one line
  // The command name in parentheses may hold spaces or ")", so fields are read after the last ")";
  // the +2 skips ") ". After it come state, parent, group, session and terminal.
  std::istringstream in(stat.substr(stat.rfind(')') + 2));
  std::string state;
  long parent;
  Place p;
  in >> state >> parent >> p.group >> p.session >> p.tty;
  return p;
}

// A signal set of /proc/<pid>/status, without the signals the C library keeps for itself (no
// program can change those, and they keep what the process inherited).
uint64_t signal_set(const std::string& status, const std::string& key) {
  // The leading newline makes the key match only at the start of a line. A missing key gives all
  // bits set, so the expectations fail. at + key.size() + 2 skips the newline, key and colon, and
  // stoull skips the tab before the hex digits.
  size_t at = status.find("\n" + key + ":");
  if (at == std::string::npos) return ~uint64_t{0};
  uint64_t set = std::stoull(status.substr(at + key.size() + 2), nullptr, 16);
  // Signal n is bit n-1; with SIGRTMIN at 34 the loop clears the bits of signals 32 and 33.
  for (int sig = 32; sig < SIGRTMIN; ++sig) set &= ~(uint64_t{1} << (sig - 1));
  return set;
}

TEST(SpawnChild, LeadsWhatItIsAskedToAndStartsWithSignalsReset) {
  // The parent blocks one signal and ignores another; neither reaches the child.
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &old_mask), 0);
  struct sigaction ignore = {};
  struct sigaction old_action = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &old_action), 0);

  auto terminal = open_terminal();
  ASSERT_TRUE(terminal) << "no pseudo-terminal: " << std::strerror(errno);
  const int slave = terminal->slave.get();

  struct Case {
    Leads leads;
    int input;  // -1: /dev/null
  } cases[] = {{Leads::None, -1}, {Leads::Group, -1}, {Leads::Session, slave}};
  for (const Case& c : cases) {
    vorn::ChildSpec spec;
    spec.argv = {"/bin/cat", "/proc/self/stat", "/proc/self/status"};
    spec.env = this_environment();
    spec.streams[0] = c.input;
    spec.leads = c.leads;
    Ran ran = run(spec);
    ASSERT_FALSE(ran.error) << *ran.error;
    Place place = place_in(ran.output);
    const long pid = ran.pid;
    const int leads = static_cast<int>(c.leads);
    EXPECT_EQ(place.group, c.leads == Leads::None ? ::getpgrp() : pid) << leads;
    EXPECT_EQ(place.session, c.leads == Leads::Session ? pid : ::getsid(0)) << leads;
    if (c.leads == Leads::Session) {
      struct stat st {};
      ASSERT_EQ(::fstat(slave, &st), 0);
      // The terminal field is a device number, compared with that of the slave end.
      EXPECT_EQ(static_cast<dev_t>(place.tty), st.st_rdev) << "the terminal is its controlling terminal";
    }
    EXPECT_EQ(ran.status, 0) << leads;
    // Both sets must be empty even though the parent blocks SIGUSR1 and ignores SIGUSR2.
    EXPECT_EQ(signal_set(ran.output, "SigBlk"), 0u) << leads;
    EXPECT_EQ(signal_set(ran.output, "SigIgn"), 0u) << leads;
  }

  ::sigaction(SIGUSR2, &old_action, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
}

TEST(SpawnChild, FindsTheProgramOrSaysWhyNot) {
  fs::path dir = fs::temp_directory_path() / ("vorn-spawn-" + std::to_string(::getpid()));
  fs::create_directories(dir / "bin");
  const fs::path plain = dir / "bin" / "vorn-plain";  // no "#!" line
  // Having no "#!" line, the script makes exec fail with "Exec format error" unless
  // shell_runs_plain_files hands it to the shell.
  std::ofstream(plain) << "echo plain ran \"$1\"\n";
  fs::permissions(plain, fs::perms::owner_all);

  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::optional<std::string> cwd;
    bool search_path;
    bool shell_runs_plain_files;
    std::string want;  // the output, or the error text
  } cases[] = {
      {"bare name on the child's PATH", {"vorn-plain", "x"}, std::nullopt, true, true, "plain ran x\n"},
      {"bare name, not looked up", {"vorn-plain"}, std::nullopt, false, true, "No such file or directory (os error 2)"},
      {"plain file, not handed to the shell",
       {plain.string()},
       std::nullopt,
       true,
       false,
       "Exec format error (os error 8)"},
      {"in the folder given", {"/bin/pwd"}, dir.string(), true, false, dir.string() + "\n"},
      {"missing folder",
       {"/bin/pwd"},
       (dir / "missing").string(),
       true,
       false,
       "No such file or directory (os error 2)"},
      {"nul byte", {"/bin/echo", std::string("a\0b", 3)}, std::nullopt, true, false, "nul byte found in provided data"},
      {"no program", {}, std::nullopt, true, false, "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    vorn::ChildSpec spec;
    spec.argv = c.argv;
    spec.cwd = c.cwd;
    // The child's PATH holds only the temporary bin folder, so a bare name can be found only
    // there.
    spec.env = {"PATH=" + (dir / "bin").string()};
    spec.search_path = c.search_path;
    spec.shell_runs_plain_files = c.shell_runs_plain_files;
    Ran ran = run(spec);
    EXPECT_EQ(ran.error ? *ran.error : ran.output, c.want) << c.what;
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // a child that failed to start is reaped too
  fs::remove_all(dir);
}

}  // namespace
