#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "git/repo.h"
#include "git/run.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

class GitRun : public testing::GitSandbox {};

TEST_F(GitRun, RunnerOutcomes) {
  std::string repo = make_repo();
  std::string plain = t.dir("plain");

  auto ok = run_git(repo, {"rev-parse", "--is-inside-work-tree"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value(), "true\n");  // untrimmed

  struct Case {
    std::string dir;
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> failures = {
      {t / "missing", {"status"}, "The folder " + (t / "missing") + " no longer exists"},
      {t.file("afile"), {"status"}, "git not runnable: Not a directory (os error 20)"},
      {std::string("re\0po", 5), {"status"}, "git not runnable: nul byte found in provided data"},
      {repo, {"log", std::string("-\0", 2)}, "git not runnable: nul byte found in provided data"},
      {plain, {"status"}, "fatal: not a git repository (or any of the parent directories): .git"},
      // fails without a word on standard error
      {repo, {"diff", "--quiet", "--no-index", "a.txt", "/dev/null"}, ""},
  };
  for (const auto& c : failures) {
    auto got = run_git(c.dir, c.args);
    ASSERT_FALSE(got) << c.dir;
    EXPECT_EQ(got.error(), c.error) << c.dir;
  }
}

TEST_F(GitRun, RunnerSetsItsEnvironmentAndInput) {
  std::string repo = make_repo();
  env_.set("GIT_OPTIONAL_LOCKS", "1");
  // An alias that prints what git was given; stdin must be at end of file at once.
  auto got = run_git(
      repo,
      {"-c", "alias.envs=!printf '%s/%s/' \"$GIT_OPTIONAL_LOCKS\" \"$GIT_TERMINAL_PROMPT\"; cat; echo end", "envs"});
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got.value(), "0/0/end\n");
}

TEST_F(GitRun, RunnerReadsLargeOutputOnBothStreams) {
  std::string repo = make_repo();
  // A MiB on standard error before any output would stall a runner that read standard output first.
  auto got = run_git(
      repo, {"-c", "alias.noisy=!head -c 1048576 /dev/zero | tr '\\0' e >&2; head -c 1048576 /dev/zero | tr '\\0' o",
             "noisy"});
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value(), std::string(1048576, 'o'));
  auto failed =
      run_git(repo, {"-c", "alias.fail=!head -c 1048576 /dev/zero | tr '\\0' e >&2; echo out; exit 3", "fail"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::string(1048576, 'e'));
}

TEST_F(GitRun, RunnerLeaksNoDescriptors) {
  std::string repo = make_repo();
  int fd = open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(fd, 0);
  auto got = run_git(repo, {"-c", "alias.fds=!ls /proc/self/fd", "fds"});
  close(fd);
  ASSERT_TRUE(got) << got.error();
  // The shell of the alias sees its three standard streams, plus the one ls opens for the listing.
  EXPECT_EQ(got.value(), "0\n1\n2\n3\n");
}

TEST_F(GitRun, RepositoryTest) {
  std::string repo = make_repo();
  EXPECT_TRUE(is_git_repo(repo));
  EXPECT_TRUE(is_git_repo(t.dir("repo/deep/er")));
  EXPECT_FALSE(is_git_repo(t.dir("plain")));
  EXPECT_FALSE(is_git_repo(t / "missing"));
  env_.set("PATH", t.dir("empty-bin"));
  EXPECT_FALSE(is_git_repo(repo));
  auto no_git = git_status(repo);
  ASSERT_FALSE(no_git);
  EXPECT_EQ(no_git.error(), "git not runnable: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vorn
