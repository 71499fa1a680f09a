// What decides which repository git acts on and what it runs: the project's folder, never
// variables inherited from where Vorn was started, and never programs a looked-at repository names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "git/repo.h"
#include "git/run.h"
#include "projects/inspect.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

class RepositoryChoice : public testing::GitSandbox {};

TEST_F(RepositoryChoice, InheritedVariablesPointNowhere) {
  std::string repo = make_repo();
  std::string other = make_repo("other");
  t.file("other/b.txt", "untracked in the other one\n");
  t.file("repo/c.txt", "untracked here\n");
  env_.set("GIT_DIR", other + "/.git");
  env_.set("GIT_WORK_TREE", other);
  env_.set("GIT_INDEX_FILE", other + "/.git/index");
  std::string sub = t.dir("repo/sub");
  env_.set("GIT_CEILING_DIRECTORIES", repo);
  env_.set("GIT_CONFIG_COUNT", "1");
  env_.set("GIT_CONFIG_KEY_0", "status.showUntrackedFiles");
  env_.set("GIT_CONFIG_VALUE_0", "no");
  env_.set("GIT_CONFIG_PARAMETERS", "'core.bare'='true'");

  auto status = git_status(repo);
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(status.value().changes.size(), 1u);
  EXPECT_EQ(status.value().changes[0].path, "c.txt");
  EXPECT_TRUE(inspect_project(repo).value().is_git);
  EXPECT_TRUE(is_git_repo(sub)) << "the ceiling kept git from finding the repository above";

  ASSERT_TRUE(git_stage(repo, {"c.txt"}));
  auto committed = git_commit(repo, "Here");
  ASSERT_TRUE(committed) << committed.error();
  env_.unset("GIT_DIR");
  env_.unset("GIT_WORK_TREE");
  env_.unset("GIT_INDEX_FILE");
  EXPECT_EQ(testing::git_setup(repo, {"log", "-1", "--format=%s"}), "Here\n");
  EXPECT_EQ(testing::git_setup(other, {"log", "-1", "--format=%s"}), "First commit\n");
}

// A repository whose own configuration names programs for its file-system monitor, external
// diffs and text conversion: each writes a marker when run.
class ConfiguredPrograms : public testing::GitSandbox {
 protected:
  void SetUp() override {
    GitSandbox::SetUp();
    repo = make_repo();
    marker = t / "ran";
    std::string script = t.file("mark.sh", "#!/bin/sh\necho \"$0 $*\" >> '" + marker + "'\n");
    ::chmod(script.c_str(), 0755);
    t.file("repo/.gitattributes", "*.txt diff=conv\n");
    testing::git_setup(repo, {"add", ".gitattributes"});
    testing::git_setup(repo, {"commit", "-qm", "Attributes"});
    for (auto [key, value] :
         {std::pair{"core.fsmonitor", script}, {"diff.external", script}, {"diff.conv.textconv", script}}) {
      testing::git_setup(repo, {"config", key, value});
    }
    t.file("repo/a.txt", "changed\n");
  }
  bool ran() const { return ::access(marker.c_str(), F_OK) == 0; }

  std::string repo, marker;
};

TEST_F(ConfiguredPrograms, ReadingRunsNone) {
  // The fixture is live: plain git does run them.
  testing::git_setup(repo, {"status", "--porcelain"});
  ASSERT_TRUE(ran()) << "the monitor did not run under plain git";
  ::unlink(marker.c_str());

  EXPECT_TRUE(inspect_project(repo));
  EXPECT_TRUE(git_status(repo));
  auto diff = git_diff(repo, "a.txt", false);
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_NE(diff.value().find("+changed"), std::string::npos) << "the plain diff, not a converted one";
  EXPECT_TRUE(git_diff(repo, std::nullopt, false));
  EXPECT_TRUE(git_show(repo, "HEAD~1"));
  EXPECT_TRUE(git_log(repo, 10));
  EXPECT_TRUE(git_branches(repo));
  EXPECT_TRUE(git_worktrees(repo));
  EXPECT_FALSE(ran()) << "a read ran a configured program";
  // Staging may run the monitor (what the user asked git to do); reads after it must not.
  ASSERT_TRUE(git_stage(repo, {"a.txt"}));
  ::unlink(marker.c_str());
  EXPECT_TRUE(git_diff(repo, "a.txt", true));
  EXPECT_TRUE(git_status(repo));
  EXPECT_FALSE(ran()) << "a read after staging ran a configured program";
}

}  // namespace
}  // namespace vorn
