/*
 * Runs the repository commands against real repositories built in a sandbox, where make_repo
 * creates a repository, t.file writes files and git_setup runs setup steps, and each command
 * returns a value or an error text. One test walks status, stage, unstage, diff and commit on a
 * single repository. Others cover log, branch and worktree listing, the argument vectors built for
 * diff and log, and show and checkout. The show and checkout tests check that those commands take
 * their value only as a revision, never as an option or a path. env_ lets a test change the
 * environment, here PATH.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git_repo.h"
#include "git_test_repo.h"

namespace vorn {
namespace {

using testing::git_setup;
using testing::slurp;

// The sandbox fixture supplies make_repo, the temporary tree t and env_.
class GitRepo : public testing::GitSandbox {};

TEST_F(GitRepo, StatusStageUnstageCommit) {
  // The repository's a.txt holds "one" at its first commit (the staged diff below shows -one), so
  // writing "two" leaves it modified.
  std::string repo = make_repo();
  t.file("repo/a.txt", "two\n");
  t.file("repo/new file.txt", "n\n");

  auto status = git_status(repo);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(to_json(status.value()).dump(),
            R"({"branch":"main","upstream":null,"ahead":0,"behind":0,"changes":[)"
            R"({"path":"a.txt","status":".M","staged":false,"unstaged":true},)"
            R"({"path":"new file.txt","status":"??","staged":false,"unstaged":true}]})");

  ASSERT_TRUE(git_stage(repo, {"a.txt", "new file.txt"}));
  EXPECT_EQ(git_status(repo).value().changes[1].status, "A.");
  ASSERT_TRUE(git_unstage(repo, {"new file.txt"}));
  EXPECT_EQ(git_status(repo).value().changes[1].status, "??");

  auto staged_diff = git_diff(repo, std::nullopt, true);
  ASSERT_TRUE(staged_diff);
  EXPECT_NE(staged_diff.value().find("-one\n+two\n"), std::string::npos);
  // With a.txt fully staged, its unstaged diff is empty.
  EXPECT_EQ(git_diff(repo, std::string("a.txt"), false).value(), "");

  // A message of only whitespace is refused with a fixed text; the next test shows that this
  // happens before git runs.
  for (std::string blank : {"", "  \n\t "}) {
    auto refused = git_commit(repo, blank);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "commit message is empty");
  }
  // The message is stored as written, including the leading space; the extra final newline comes
  // from the --format output.
  auto committed = git_commit(repo, " Second\n\nbody line\n");
  ASSERT_TRUE(committed) << committed.error();
  EXPECT_NE(committed.value().find("Second"), std::string::npos);
  EXPECT_EQ(git_setup(repo, {"log", "-1", "--format=%B"}), " Second\n\nbody line\n\n");

  auto nothing = git_commit(repo, "again");
  ASSERT_FALSE(nothing);  // nothing staged; git says so on standard output only
  EXPECT_EQ(nothing.error(), "");

  // A path leading out of the repository is refused with git's own "outside repository" text,
  // while an empty list succeeds.
  auto bad_path = git_stage(repo, {"../outside"});
  ASSERT_FALSE(bad_path);
  EXPECT_NE(bad_path.error().find("outside repository"), std::string::npos);
  EXPECT_TRUE(git_stage(repo, {}));
}

TEST_F(GitRepo, EmptyCommitMessageStartsNoProcess) {
  // With git unreachable, only a started process could fail differently.
  env_.set("PATH", "/nonexistent");
  // The folder does not exist either, so any work past the message check would produce a different
  // error.
  auto got = git_commit(t / "missing", " ");
  EXPECT_EQ(got.error(), "commit message is empty");
}

TEST_F(GitRepo, LogBranchesWorktrees) {
  std::string repo = make_repo();
  t.file("repo/b.txt", "b\n");
  git_setup(repo, {"add", "b.txt"});
  git_setup(repo, {"commit", "-qm", "Second commit"});
  git_setup(repo, {"tag", "v1"});
  git_setup(repo, {"branch", "feature/x"});
  // A linked worktree on feature/x makes that branch show up in the decorations and in the
  // worktree list.
  git_setup(repo, {"worktree", "add", "-q", t / "linked", "feature/x"});

  // The log is newest first, and the refs of the first commit come from HEAD -> main, the tag and
  // the branch.
  auto log = git_log(repo, kDefaultLogLimit);
  ASSERT_TRUE(log) << log.error();
  ASSERT_EQ(log.value().size(), 2u);
  EXPECT_EQ(log.value()[0].subject, "Second commit");
  EXPECT_EQ(log.value()[0].refs, (std::vector<std::string>{"main", "tag: v1", "feature/x"}));
  EXPECT_EQ(git_log(repo, 1).value().size(), 1u);
  EXPECT_TRUE(git_log(repo, 0).value().empty());
  // A limit of 0 is passed as "-0", right after the command name, and gives an empty log.
  EXPECT_EQ(git_log_args(0)[1], "-0");

  auto branches = git_branches(repo);
  ASSERT_TRUE(branches);
  // The two branches are main and feature/x.
  ASSERT_EQ(branches.value().size(), 2u);

  // Asked from the linked worktree, the list still starts with the main worktree at the repository
  // path.
  auto worktrees = git_worktrees(t / "linked");
  ASSERT_TRUE(worktrees);
  ASSERT_EQ(worktrees.value().size(), 2u);
  EXPECT_EQ(worktrees.value()[0].path, repo);
  EXPECT_TRUE(worktrees.value()[0].is_main);
  EXPECT_EQ(worktrees.value()[1].branch, "feature/x");
}

TEST_F(GitRepo, DiffArguments) {
  // "--" ends the revisions so that the path is read only as a path. An empty path still gets "--"
  // and "", and with no path both are left out.
  EXPECT_EQ(git_diff_args(std::string("f"), true),
            (std::vector<std::string>{"--no-pager", "diff", "--no-color", "-U3", "--staged", "--", "f"}));
  EXPECT_EQ(git_diff_args(std::string(""), false),
            (std::vector<std::string>{"--no-pager", "diff", "--no-color", "-U3", "--", ""}));
  EXPECT_EQ(git_diff_args(std::nullopt, false), (std::vector<std::string>{"--no-pager", "diff", "--no-color", "-U3"}));
}

TEST_F(GitRepo, ShowAndCheckoutTakeValuesOnlyAsRevisions) {
  std::string repo = make_repo();
  git_setup(repo, {"branch", "other"});
  git_setup(repo, {"tag", "v1"});
  std::string sha = git_setup(repo, {"rev-parse", "HEAD"});
  // rev-parse ends its output with a newline, which pop_back drops.
  sha.pop_back();

  // A full sha, an abbreviated one, HEAD, a tag and a revision expression all resolve to the first
  // commit.
  for (std::string rev : {sha, sha.substr(0, 7), std::string("HEAD"), std::string("v1"), std::string("main~0")}) {
    auto shown = git_show(repo, rev);
    ASSERT_TRUE(shown) << rev << ": " << shown.error();
    EXPECT_NE(shown.value().find("First commit"), std::string::npos) << rev;
  }
  auto switched = git_checkout(repo, "other");
  ASSERT_TRUE(switched) << switched.error();
  EXPECT_EQ(git_status(repo).value().branch, "other");

  const std::string planted = t / "planted";
  // Values that start with "-" fail in show, and in checkout they get the "not a branch or
  // revision" error; the --output file is never written.
  for (const std::string& hostile : std::vector<std::string>{"--output=" + planted, "-p", "--help"}) {
    auto shown = git_show(repo, hostile);
    EXPECT_FALSE(shown) << hostile;
    auto checked_out = git_checkout(repo, hostile);
    ASSERT_FALSE(checked_out) << hostile;
    EXPECT_EQ(checked_out.error(), "not a branch or revision: " + hostile);
  }
  EXPECT_FALSE(std::filesystem::exists(planted));
  EXPECT_EQ(git_status(repo).value().branch, "other");
  // "-" alone is accepted and means the previous branch.
  ASSERT_TRUE(git_checkout(repo, "-"));  // the previous branch
  EXPECT_EQ(git_status(repo).value().branch, "main");
  ASSERT_TRUE(git_checkout(repo, sha));
  EXPECT_EQ(git_status(repo).value().branch, "(detached)");

  // An unknown revision fails with an error that names it.
  auto unknown = git_show(repo, "nope");
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().find("nope"), std::string::npos);
}

TEST_F(GitRepo, CheckoutNeverTakesItsValueAsAPath) {
  std::string repo = make_repo();
  t.file("repo/b.txt", "b\n");
  git_setup(repo, {"add", "b.txt"});
  git_setup(repo, {"commit", "-qm", "Second commit"});
  git_setup(repo, {"branch", "other"});
  git_setup(repo, {"tag", "v1", "HEAD~1"});
  std::string sha = git_setup(repo, {"rev-parse", "HEAD"});
  sha.pop_back();
  // A clone, so that a branch that exists only on the remote is made locally as git does.
  std::string clone = t / "clone";
  git_setup(t / "", {"clone", "-q", repo, clone});
  // This uncommitted change must survive every checkout below. A value read as a path would
  // restore the file, and the check at the end of the loop would catch it.
  t.file("repo/a.txt", "unsaved\n");

  struct Case {
    std::string dir, branch;
    std::string error;  // empty: succeeds
    std::string head;   // the branch afterwards, "(detached)" for a detached HEAD
  } cases[] = {
      {repo, "a.txt", "fatal: invalid reference: a.txt", "main"},
      {repo, ".", "fatal: invalid reference: .", "main"},
      {repo, "", "fatal: invalid reference:", "main"},  // the error is trimmed
      {repo, "-p", "not a branch or revision: -p", "main"},
      {repo, "--", "not a branch or revision: --", "main"},
      {repo, "other", "", "other"},
      {repo, "-", "", "main"},
      {repo, sha, "", "(detached)"},
      {repo, "v1", "", "(detached)"},
      {repo, "main", "", "main"},
      {clone, "other", "", "other"},
  };
  for (const Case& c : cases) {
    auto got = git_checkout(c.dir, c.branch);
    if (c.error.empty()) {
      EXPECT_TRUE(got) << c.branch << ": " << got.error();
    } else {
      ASSERT_FALSE(got) << c.branch;
      EXPECT_EQ(got.error(), c.error) << c.branch;
    }
    // Cases run in order, each starting where the last one left HEAD: "-" goes back to main after
    // "other", the sha and v1 detach, and "main" attaches again.
    EXPECT_EQ(git_status(c.dir).value().branch, c.head) << c.branch;
    EXPECT_EQ(slurp(repo + "/a.txt"), "unsaved\n") << c.branch;
  }
}

TEST_F(GitRepo, PathExpandsHome) {
  make_repo("home/proj");
  // "~/proj" finds the repository made under the sandbox's home/proj, so a leading ~ is expanded
  // to that home folder.
  auto status = git_status("~/proj");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status.value().branch, "main");
}

}  // namespace
}  // namespace vorn
