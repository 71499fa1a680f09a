#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "processes/reap.h"
#include "processes/spawn.h"

namespace {

TEST(Reap, ExitStatusOrMinusOneWhenNotOurs) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(3);
  int status = vorn::reap(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(vorn::reap(pid), -1);  // reaped already
}

TEST(ReapIfEnded, FalseWhileTheChildRunsTrueOnceItIsGone) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  vorn::ChildSpec spec;
  spec.argv = {"/bin/cat"};  // runs until its input ends
  spec.streams[0] = fds[0];
  auto pid = vorn::spawn_child(spec);
  ::close(fds[0]);
  ASSERT_TRUE(pid) << pid.error();
  EXPECT_FALSE(vorn::reap_if_ended(*pid));
  ::close(fds[1]);
  while (!vorn::reap_if_ended(*pid)) ::usleep(1000);
  EXPECT_EQ(vorn::reap(*pid), -1);         // it was reaped
  EXPECT_TRUE(vorn::reap_if_ended(*pid));  // not ours any more
}

// A child leading its own group leaves a helper behind that holds the pipe: only killing the
// group closes it before the helper's half minute is up.
TEST(KillGroupAndReap, EndsTheHelpersOfTheChildsGroup) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(fds[1], STDOUT_FILENO);
    ::execl("/bin/sh", "sh", "-c", "sleep 30 & echo ready; wait", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(fds[1]);
  char buf[16];
  std::string got;
  while (got.find('\n') == std::string::npos) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "ready\n");

  vorn::kill_group_and_reap(pid);
  pollfd p{fds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the helper still holds the pipe";
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), 0);
  EXPECT_EQ(vorn::reap(pid), -1);  // reaped by the kill
  ::close(fds[0]);
}

}  // namespace
