// git runs with no controlling terminal: a hook that asks on /dev/tty fails at once with its own
// words instead of being stopped for ever, even when Vorn was started from a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "git/repo.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

class GitWithoutTerminal : public testing::GitSandbox {};

// Runs git_commit in a child that leads its own session with a pseudo-terminal as controlling
// terminal, as a program started from a shell does; returns the answer, or nothing if it hangs.
std::optional<std::string> commit_from_a_terminal(const std::string& repo) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  std::string slave = ::ptsname(master);
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    int tty = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(3);
    auto got = git_commit(repo, "asked");
    std::string text = got ? "ok:" + got.value() : "error:" + got.error();
    if (::write(answer[1], text.data(), text.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  // Only a hang fails here; an answer is taken whenever it comes.
  pollfd fd{answer[0], POLLIN, 0};
  bool hung = false;
  for (;;) {
    if (::poll(&fd, 1, 60000) <= 0) {
      hung = true;
      break;
    }
    char buf[4096];
    ssize_t n = ::read(answer[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  if (hung) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
  }
  ::waitpid(child, nullptr, 0);
  ::close(answer[0]);
  ::close(master);
  if (hung) return std::nullopt;
  return text;
}

TEST_F(GitWithoutTerminal, HookThatReadsTheTerminalFailsAtOnce) {
  std::string repo = make_repo();
  t.file("repo/.git/hooks/pre-commit", "#!/bin/sh\nexec < /dev/tty\nread answer\n");
  ::chmod((repo + "/.git/hooks/pre-commit").c_str(), 0755);
  t.file("repo/a.txt", "two\n");
  testing::git_setup(repo, {"add", "a.txt"});

  auto answer = commit_from_a_terminal(repo);
  ASSERT_TRUE(answer) << "the commit waited on the terminal";
  EXPECT_TRUE(answer->starts_with("error:")) << *answer;
  EXPECT_NE(answer->find("/dev/tty"), std::string::npos) << "the hook's own words are the message: " << *answer;
  EXPECT_EQ(testing::git_setup(repo, {"log", "-1", "--format=%s"}), "First commit\n");
}

}  // namespace
}  // namespace vorn
