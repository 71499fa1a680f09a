/*
 * Checks that inspect_project turns a path argument into a project description, inside a
 * GitSandbox whose HOME is the sandbox's home folder, so "~/" expands there. A folder comes back
 * with its path spelled as given, a name from folder_name, whether git sees a repository, and its
 * branch. Anything else fails with an error naming the argument. Further cases cover git missing
 * from PATH and a repository owned by another user.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git/repo.h"
#include "projects/inspect.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

using testing::git_setup;

class InspectProject : public testing::GitSandbox {};

TEST_F(InspectProject, DescribesFoldersAsNamed) {
  // The sandbox root is canonical, so these expected paths match what "~" expands to.
  const std::string home = t / "home";
  make_repo("home/proj");
  // Switching branch makes the reported branch come from the repository itself rather than the
  // default main.
  git_setup(t / "home/proj", {"checkout", "-qb", "feature/x"});
  t.dir("home/proj/sub");
  t.dir("home/plain");
  t.link("home/proj_link", "proj");

  struct Case {
    std::string arg;
    std::string expected;
  };
  // Each path field keeps the argument's spelling (doubled slash, trailing "/" or "/.") with only
  // "~" expanded; "/proj/.." has no last real component, so its name falls back to the whole path,
  // and it names the home folder, which is no repository.
  const std::vector<Case> cases = {
      {"~/proj", R"({"name":"proj","path":")" + home + R"(/proj","is_git":true,"branch":"feature/x"})"},
      {home + "/proj/", R"({"name":"proj","path":")" + home + R"(/proj/","is_git":true,"branch":"feature/x"})"},
      {home + "/proj/sub/.",
       R"({"name":"sub","path":")" + home + R"(/proj/sub/.","is_git":true,"branch":"feature/x"})"},
      {home + "//proj_link",
       R"({"name":"proj_link","path":")" + home + R"(//proj_link","is_git":true,"branch":"feature/x"})"},
      {home + "/proj/..",
       R"({"name":")" + home + R"(/proj/..","path":")" + home + R"(/proj/..","is_git":false,"branch":null})"},
      {"~/plain", R"({"name":"plain","path":")" + home + R"(/plain","is_git":false,"branch":null})"},
      {"/", R"({"name":"/","path":"/","is_git":false,"branch":null})"},
  };
  for (const auto& c : cases) {
    auto got = inspect_project(c.arg);
    // ASSERT stops at the first failing case and prints the error that inspection gave.
    ASSERT_TRUE(got) << c.arg << ": " << got.error();
    EXPECT_EQ(to_json(got.value()).dump(), c.expected) << c.arg;
  }
}

TEST_F(InspectProject, RefusesWhatIsNotAFolder) {
  t.file("home/notes.txt", "x");
  // A plain file, a missing path, a name holding a NUL byte (the length 5 keeps "\0b" inside the
  // string) and the empty string must each fail with the argument echoed back.
  for (const std::string& arg : std::vector<std::string>{"~/notes.txt", "~/missing", std::string("~/a\0b", 5), ""}) {
    auto got = inspect_project(arg);
    ASSERT_FALSE(got) << arg;
    EXPECT_EQ(got.error(), "not a directory: " + arg);
  }
}

TEST_F(InspectProject, WithoutGitIsNoRepository) {
  make_repo("home/proj");
  // With PATH pointing at an empty folder git cannot be found; inspection still succeeds and
  // reports no repository.
  env_.set("PATH", t.dir("empty-bin"));
  auto got = inspect_project("~/proj");
  ASSERT_TRUE(got);
  EXPECT_FALSE(got.value().is_git);
  EXPECT_EQ(got.value().branch, std::nullopt);
}

TEST(FolderName, LastRealComponent) {
  // "." is skipped and ".." is resolved by name: "/a/../b" gives "b", while "/a/..", "/" and "///"
  // have none; the byte \xff comes back as the UTF-8 replacement character.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/a/b", "b"},    {"/a/b/", "b"},        {"/a/b/./", "b"},
      {"a", "a"},       {"/", std::nullopt},   {"/a/..", std::nullopt},
      {"/a/../b", "b"}, {"///", std::nullopt}, {"/x/\xff", "\xEF\xBF\xBD"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(folder_name(path), name) << path;
}

// git refuses a repository owned by another user and names the command that trusts it; the folder is
// still a repository, and that message is what its pages show.
TEST_F(InspectProject, RepositoryOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a repository away";
  env_.unset("SUDO_UID");
  std::string repo = make_repo("home/theirs");
  // Every entry gets another owner; lchown changes the links themselves rather than their targets.
  ASSERT_EQ(::lchown(repo.c_str(), 65534, 65534), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(repo))
    ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);

  // Foreign ownership does not hide the repository: inspection still reports it, with no branch.
  auto got = inspect_project(repo);
  ASSERT_TRUE(got) << got.error();
  EXPECT_TRUE(got.value().is_git);
  EXPECT_EQ(got.value().branch, std::nullopt);
  auto status = git_status(repo);
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().find("dubious ownership"), std::string::npos) << status.error();
  EXPECT_NE(status.error().find("safe.directory"), std::string::npos) << status.error();
}

}  // namespace
}  // namespace vorn
