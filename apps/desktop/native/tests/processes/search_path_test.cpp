// Where agents, shells and tools are looked for: what of an inherited PATH is kept, and the install
// folders of the Linux ways of installing an agent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "processes/search_path.h"

namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

// Empty and relative entries are dropped, because they resolve against the current folder. An
// entry that is not valid UTF-8 drops only itself, and a trailing slash or a space is kept as
// written.
TEST(SearchPath, KeepsOnlyAbsoluteUtf8Entries) {
  struct Case {
    std::string path;
    Folders want;
  } cases[] = {
      {"/usr/bin:/bin", {"/usr/bin", "/bin"}},      {"", {}}, {":/usr/bin::", {"/usr/bin"}},  // empty entries mean "."
      {".:bin:./node_modules/.bin:/bin", {"/bin"}},                                           // relative ones too
      {"/opt/caf\xe9/bin:/usr/bin", {"/usr/bin"}},  // one bad entry, not the whole PATH
      {"/a/:/a b/bin", {"/a/", "/a b/bin"}},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::usable_entries(c.path), c.want) << c.path;
}

TEST(SearchPath, JoinsEachFolderOnceInFirstPlace) {
  // Folders keep their order, and a folder already present is skipped later on. Empty strings are
  // skipped too.
  EXPECT_EQ(vorn::join_search_path({"/h/.local/bin", "/usr/local/bin"}, {"/usr/bin", "/usr/local/bin", "/bin"}),
            "/h/.local/bin:/usr/local/bin:/usr/bin:/bin");
  EXPECT_EQ(vorn::join_search_path({}, {}), "");
  EXPECT_EQ(vorn::join_search_path({"", "/bin"}, {""}), "/bin");
}

// A home folder named by the process id, so test processes running at once do not share one; it is
// removed after each test.
class InstallFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("vorn-install-" + std::to_string(::getpid()));
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }
  void npmrc(const std::string& text) { std::ofstream(home / ".npmrc") << text; }
  fs::path home;
};

TEST_F(InstallFolders, UserFoldersNvmVersionsNewestFirstThenSystemOnes) {
  // nvm versions come newest first by their numbers, so v20.11.1 goes before v20.9.0 and v9.11.2
  // comes last of them. A folder without a version number comes after those, and the stray file is
  // not listed. The .npm-global folder is the default, since there is no .npmrc.
  for (const char* version : {"v9.11.2", "v20.11.1", "v18.20.4", "v20.9.0", "system-node"})
    fs::create_directories(home / ".nvm/versions/node" / version / "bin");
  std::ofstream(home / ".nvm/versions/node/stray-file") << "";
  const std::string h = home.string();
  EXPECT_EQ(vorn::install_folders(h), (Folders{
                                          h + "/.local/bin",
                                          h + "/.bun/bin",
                                          h + "/.cargo/bin",
                                          h + "/.npm-global/bin",
                                          h + "/.nvm/versions/node/v20.11.1/bin",
                                          h + "/.nvm/versions/node/v20.9.0/bin",
                                          h + "/.nvm/versions/node/v18.20.4/bin",
                                          h + "/.nvm/versions/node/v9.11.2/bin",
                                          h + "/.nvm/versions/node/system-node/bin",
                                          "/home/linuxbrew/.linuxbrew/bin",
                                          "/usr/local/bin",
                                      }));
  // A home that cannot be trusted as a folder gives only the system's folders.
  for (const char* bad : {"", "relative/home", "/", "/h\xff"})
    EXPECT_EQ(vorn::install_folders(bad), (Folders{"/home/linuxbrew/.linuxbrew/bin", "/usr/local/bin"})) << bad;
}

TEST_F(InstallFolders, NpmUserPrefixFromNpmrc) {
  const std::string h = home.string();
  struct Case {
    const char* npmrc;  // nullptr: no file
    std::string want;
  } cases[] = {
      {nullptr, h + "/.npm-global/bin"},
      {"prefix=/opt/npm\n", "/opt/npm/bin"},
      {"; comment\n  prefix = ~/.npm-packages/  \ncolor=false\n", h + "/.npm-packages/bin"},
      {"prefix=\"/q u/npm\"\n", "/q u/npm/bin"},
      {"# prefix=/commented\n", h + "/.npm-global/bin"},
      {"prefix=relative/npm\n", h + "/.npm-global/bin"},  // never a relative folder
      {"prefix=/first\nprefix=/last\n", "/last/bin"},     // as npm reads it: the last one holds
  };
  for (const auto& c : cases) {
    // Removed before each case so that an earlier case's file does not carry over.
    fs::remove(home / ".npmrc");
    if (c.npmrc) npmrc(c.npmrc);
    EXPECT_EQ(vorn::npm_prefix_bin(h), c.want) << (c.npmrc ? c.npmrc : "no .npmrc");
  }
}

}  // namespace
