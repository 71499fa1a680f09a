// A project that is one folder of a larger repository (a package of a monorepo): the panel sees the
// folder's part of the status with paths from the folder, and acts on exactly the files it lists.
#include <gtest/gtest.h>

#include <string>

#include "git/repo.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

class Subfolder : public testing::GitSandbox {
 protected:
  // Commits a top README, two package folders and a file to move, then changes one file at each
  // level and adds an untracked one under web. Of the four changes, only two are web's.
  void SetUp() override {
    GitSandbox::SetUp();
    top = make_repo();
    t.file("repo/README.md", "top\n");
    t.file("repo/packages/web/README.md", "web\n");
    t.file("repo/packages/web/old.txt", "moving\n");
    t.file("repo/packages/api/main.c", "api\n");
    testing::git_setup(top, {"add", "."});
    testing::git_setup(top, {"commit", "-qm", "Packages"});
    web = top + "/packages/web";
    t.file("repo/README.md", "top changed\n");
    t.file("repo/packages/web/README.md", "web changed\n");
    t.file("repo/packages/api/main.c", "api changed\n");
    t.file("repo/packages/web/new.txt", "new\n");
  }
  // Runs from the top, so names carry full repository paths and show what was staged wherever it
  // lies.
  std::string staged_names() const { return testing::git_setup(top, {"diff", "--cached", "--name-only"}); }

  std::string top, web;
};

TEST_F(Subfolder, StatusListsTheFoldersPartFromTheFolder) {
  auto status = git_status(web);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status.value().branch, "main");
  std::vector<std::string> paths;
  for (const FileChange& c : status.value().changes) paths.push_back(c.path);
  // The top README and api's main.c changed too but are left out, and web's paths lose their
  // packages/web/ prefix.
  EXPECT_EQ(paths, (std::vector<std::string>{"README.md", "new.txt"}));
}

TEST_F(Subfolder, DiffStageAndUnstageTheListedFileOnly) {
  auto diff = git_diff(web, "README.md", false);
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_NE(diff.value().find("+web changed"), std::string::npos) << diff.value();
  // README.md from web means web's own file, not the top README of the same name.
  EXPECT_EQ(diff.value().find("top changed"), std::string::npos) << diff.value();

  ASSERT_TRUE(git_stage(web, {"README.md", "new.txt"}));
  EXPECT_EQ(staged_names(), "packages/web/README.md\npackages/web/new.txt\n");
  auto staged = git_diff(web, "README.md", true);
  ASSERT_TRUE(staged);
  EXPECT_NE(staged.value().find("+web changed"), std::string::npos);
  auto whole = git_diff(web, std::nullopt, false);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole.value().find("api changed"), std::string::npos) << "the folder's part only";

  ASSERT_TRUE(git_unstage(web, {"README.md"}));
  // Only README.md leaves the index; new.txt stays staged.
  EXPECT_EQ(staged_names(), "packages/web/new.txt\n");
}

TEST_F(Subfolder, StagedRenameInsideTheFolder) {
  testing::git_setup(top, {"mv", "packages/web/old.txt", "packages/web/moved.txt"});
  auto status = git_status(web);
  ASSERT_TRUE(status);
  const FileChange* moved = nullptr;
  for (const FileChange& c : status.value().changes)
    if (c.path == "moved.txt") moved = &c;
  ASSERT_NE(moved, nullptr);
  // A rename staged from the top shows as "R." under its new name, relative to web.
  EXPECT_EQ(moved->status, "R.");

  auto diff = git_diff(web, "moved.txt", true);
  ASSERT_TRUE(diff) << diff.error();
  // The diff header keeps the full repository path of the old name.
  EXPECT_NE(diff.value().find("rename from packages/web/old.txt"), std::string::npos) << diff.value();
  ASSERT_TRUE(git_unstage(web, {"moved.txt"}));
  // Unstaging the new name also takes the old name's deletion out of the index, leaving nothing
  // staged.
  EXPECT_EQ(staged_names(), "");
}

}  // namespace
}  // namespace vorn
