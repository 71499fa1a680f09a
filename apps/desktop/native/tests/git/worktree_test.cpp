// Session worktrees against real repositories: made once and reused, a taken branch, an unborn
// repository, awkward paths, and removal that never loses work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "git/run.h"
#include "git/worktree.h"
#include "support/git_repo.h"
#include "support/test_app.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::git_setup;

// The temporary stream truncates the file and closes at the end of the statement, so the text is
// on disk before the next line runs.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SessionWorktree : public testing::GitSandbox {
 protected:
  // The folder handed to the functions as the root for session worktrees.
  std::string root() const { return t.str() + "/data/worktrees"; }
  std::string branches(const std::string& repo) {
    // Local branch short names, one per line, in refname order; the removal test compares the
    // whole list.
    return git_setup(repo, {"for-each-ref", "--format=%(refname:short)", "refs/heads"});
  }
  size_t worktree_count(const std::string& repo) {
    std::string list = git_setup(repo, {"worktree", "list", "--porcelain"});
    size_t n = 0;
    // Counts records of the porcelain list: the first starts the text with "worktree ", and each
    // later one follows a newline. Searching from at + 1 steps past the match just found. A
    // repository with one session worktree gives 2.
    for (size_t at = list.find("worktree "); at != std::string::npos; at = list.find("\nworktree ", at + 1)) ++n;
    return n;
  }
};

TEST_F(SessionWorktree, FolderNamesTheRepositoryAndTheBranch) {
  // Takes the root, then the repository's last folder name followed by "-" and a part that tells
  // apart repositories of one name, then the branch as subfolders.
  std::string a = session_worktree_folder("/data/wt", "/home/ann/shop", "session/keen-otter-4f1z");
  EXPECT_TRUE(a.starts_with("/data/wt/shop-")) << a;
  EXPECT_TRUE(a.ends_with("/session/keen-otter-4f1z")) << a;
  EXPECT_EQ(a, session_worktree_folder("/data/wt", "/home/ann/shop", "session/keen-otter-4f1z"));
  // Two repositories of one name must not share a folder.
  EXPECT_NE(a, session_worktree_folder("/data/wt", "/srv/shop", "session/keen-otter-4f1z"));
}

TEST_F(SessionWorktree, MadeOnceOnItsOwnBranchThenReused) {
  std::string repo = make_repo();
  t.file("repo/a.txt", "the user's own unsaved work\n");

  // On success the value is an optional folder; an empty optional means the branch is taken, as
  // tested below.
  auto first = git_worktree_add(root(), repo, "session/swift-hawk-9boi");
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first.value());
  std::string folder = *first.value();
  EXPECT_TRUE(folder.starts_with(root() + "/repo-")) << folder;
  EXPECT_EQ(git_setup(folder, {"rev-parse", "--abbrev-ref", "HEAD"}), "session/swift-hawk-9boi\n");
  // Made from the checked-out commit: the user's uncommitted change stays in the user's checkout.
  EXPECT_EQ(testing::slurp(folder + "/a.txt"), "one\n");
  // The new branch starts at the checked-out commit, not at the user's uncommitted state.
  EXPECT_EQ(git_setup(folder, {"rev-parse", "HEAD"}), git_setup(repo, {"rev-parse", "HEAD"}));

  t.file("repo/b.txt", "");
  fs::path written = fs::path(folder) / "agent.txt";
  put(written.string(), "by the agent\n");
  // Asking again for the same branch returns the same folder without making another worktree.
  auto again = git_worktree_add(root(), repo, "session/swift-hawk-9boi");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value(), first.value());
  EXPECT_TRUE(fs::exists(written)) << "reusing keeps the agent's work";
  // Two entries: the user's checkout and the one session worktree.
  EXPECT_EQ(worktree_count(repo), 2u);
  EXPECT_FALSE(fs::exists(fs::path(repo) / "agent.txt"));
}

TEST_F(SessionWorktree, ATakenBranchAsksForAnotherName) {
  std::string repo = make_repo();
  git_setup(repo, {"branch", "session/amber-lynx-0000"});
  auto taken = git_worktree_add(root(), repo, "session/amber-lynx-0000");
  ASSERT_TRUE(taken) << taken.error();
  // A branch made outside a session counts as taken: success with no folder, and neither a
  // worktree nor its folder is made.
  EXPECT_FALSE(taken.value());
  EXPECT_EQ(worktree_count(repo), 1u);
  EXPECT_FALSE(fs::exists(session_worktree_folder(root(), repo, "session/amber-lynx-0000")));
}

TEST_F(SessionWorktree, RefusalsMakeNothing) {
  std::string unborn = t.dir("unborn");
  git_setup(unborn, {"init", "-q"});
  std::string plain = t.dir("plain");
  std::string repo = make_repo();
  struct Case {
    std::string path, branch, error;
  };
  // Each refusal has exact wording: a repository with no commit, and branch names that start with
  // "-", hold "..", or are empty.
  for (const Case& c : {
           Case{unborn, "session/quiet-vole-1", "the repository has no commit yet, so there is nothing to check out"},
           Case{repo, "-b", "not a branch name: -b"},
           Case{repo, "session/../../escape", "not a branch name: session/../../escape"},
           Case{repo, "", "not a branch name: "},
       }) {
    SCOPED_TRACE(c.path + " " + c.branch);
    auto added = git_worktree_add(root(), c.path, c.branch);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), c.error);
  }
  auto outside = git_worktree_add(root(), plain, "session/quiet-vole-1");
  ASSERT_FALSE(outside);
  // A plain folder fails with git's own reason.
  EXPECT_NE(outside.error().find("not a git repository"), std::string::npos) << outside.error();
  // No refusal, not even the first, creates the worktree root.
  EXPECT_FALSE(fs::exists(root()));
  EXPECT_EQ(branches(unborn), "");
}

TEST_F(SessionWorktree, SpacesAndLettersBeyondAsciiInTheProjectPath) {
  std::string repo = make_repo("my pr\xC3\xB3jekt \xE6\x97\xA5\xE6\x9C\xAC");
  auto added = git_worktree_add(root(), repo, "session/lucid-ibex-7q2a");
  ASSERT_TRUE(added) << added.error();
  ASSERT_TRUE(added.value());
  // The project name's bytes go into the folder name unchanged, followed by "-".
  EXPECT_NE(added.value()->find("/my pr\xC3\xB3jekt \xE6\x97\xA5\xE6\x9C\xAC-"), std::string::npos) << *added.value();
  EXPECT_TRUE(fs::exists(fs::path(*added.value()) / "a.txt"));
  // The same folder comes back on repeat, so the name is derived the same way each time.
  EXPECT_EQ(git_worktree_add(root(), repo, "session/lucid-ibex-7q2a").value(), added.value());
}

TEST_F(SessionWorktree, AProjectBelowTheTopRunsInTheSameFolderOfTheWorktree) {
  std::string repo = make_repo();
  t.file("repo/apps/web/index.txt", "x\n");
  git_setup(repo, {"add", "."});
  git_setup(repo, {"commit", "-qm", "Web"});
  auto added = git_worktree_add(root(), repo + "/apps/web", "session/brisk-crane-5");
  ASSERT_TRUE(added) << added.error();
  // Given a folder below the top, the worktree is still named after the repository, and the result
  // is the matching subfolder inside it.
  EXPECT_EQ(*added.value(), session_worktree_folder(root(), repo, "session/brisk-crane-5") + "/apps/web");
  EXPECT_TRUE(fs::exists(fs::path(*added.value()) / "index.txt"));
}

// Three worktrees: one untouched, one with an uncommitted file, and one with a new commit on its
// branch.
TEST_F(SessionWorktree, RemovalKeepsTheBranchAndAnyUncommittedWork) {
  std::string repo = make_repo();
  std::string clean = *git_worktree_add(root(), repo, "session/keen-hawk-1").value();
  std::string changed = *git_worktree_add(root(), repo, "session/keen-hawk-2").value();
  std::string committed = *git_worktree_add(root(), repo, "session/keen-hawk-3").value();
  put(changed + "/new.txt", "not yet committed\n");
  put(committed + "/c.txt", "c\n");
  git_setup(committed, {"add", "c.txt"});
  git_setup(committed, {"commit", "-qm", "Agent's commit"});

  auto removed = git_worktree_remove(root(), repo, "session/keen-hawk-1");
  ASSERT_TRUE(removed) << removed.error();
  // The JSON form carries the folder and the outcome name.
  EXPECT_EQ(to_json(removed.value()).dump(), R"({"folder":")" + clean + R"(","outcome":"removed"})");
  EXPECT_FALSE(fs::exists(clean));

  // An uncommitted file makes removal keep the folder and report Kept, with the file intact.
  auto kept = git_worktree_remove(root(), repo, "session/keen-hawk-2");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept.value().outcome, WorktreeRemoval::Outcome::Kept);
  EXPECT_EQ(kept.value().folder, changed);
  EXPECT_EQ(testing::slurp(changed + "/new.txt"), "not yet committed\n");

  ASSERT_TRUE(git_worktree_remove(root(), repo, "session/keen-hawk-3"));
  EXPECT_FALSE(fs::exists(committed));
  // The worktree is gone, but its commit stays reachable from the kept branch.
  EXPECT_EQ(git_setup(repo, {"log", "-1", "--format=%s", "session/keen-hawk-3"}), "Agent's commit\n");
  // Removal deletes no branch, not even those whose folders went.
  EXPECT_EQ(branches(repo), "main\nsession/keen-hawk-1\nsession/keen-hawk-2\nsession/keen-hawk-3\n");

  // A branch that never had a worktree is a success with the Absent outcome.
  auto absent = git_worktree_remove(root(), repo, "session/never-started-0");
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_EQ(absent.value().outcome, WorktreeRemoval::Outcome::Absent);
  // The project's folder stays while a kept worktree is in it.
  EXPECT_TRUE(fs::exists(fs::path(changed).parent_path().parent_path()));
}

TEST_F(SessionWorktree, CommandsThroughTheRouter) {
  std::string repo = make_repo();
  // The data folder, and with it the worktree root, then lies inside the sandbox.
  env_.set("XDG_DATA_HOME", t.dir("xdg"));
  testing::TestApp app;
  auto added = testing::call(app, "git_worktree_add", desk::Json{{"path", repo}, {"branch", "session/keen-ibex-1"}});
  ASSERT_TRUE(added.ok) << added.text;
  EXPECT_TRUE(added.text.starts_with("\"" + t.str() + "/xdg/")) << added.text;
  EXPECT_TRUE(added.text.ends_with("/session/keen-ibex-1\"")) << added.text;
  // main is checked out in the repository itself, so it is taken and the router sends null.
  auto taken = testing::call(app, "git_worktree_add", desk::Json{{"path", repo}, {"branch", "main"}});
  EXPECT_EQ(taken.text, "null");
  auto missing = testing::call(app, "git_worktree_remove", desk::Json{{"path", repo}});
  EXPECT_FALSE(missing.ok);
  // Leaving out the branch key fails in the router, which names the key and the command.
  EXPECT_EQ(missing.text,
            "invalid args `branch` for command `git_worktree_remove`: command git_worktree_remove missing required key "
            "branch");
  auto removed =
      testing::call(app, "git_worktree_remove", desk::Json{{"path", repo}, {"branch", "session/keen-ibex-1"}});
  ASSERT_TRUE(removed.ok) << removed.text;
  EXPECT_NE(removed.text.find(R"("outcome":"removed")"), std::string::npos) << removed.text;
}

}  // namespace
}  // namespace vorn
