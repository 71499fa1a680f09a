// The theme kept for the windows' first frame: written whole, read back, anything else ignored.
#include "windows/appearance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/temp_tree.h"

namespace vorn {
namespace {

using desk::Appearance;

// With no file yet, the read gives Desktop. Each write is then read back and its mode checked.
// Dark is written twice to show that an existing file is replaced.
TEST(WindowAppearance, WrittenReadableByTheUserAloneAndReadBack) {
  testing::TempTree tree;
  std::string file = appearance_file(tree.str());
  EXPECT_EQ(read_appearance(file), Appearance::Desktop) << "no file yet";
  for (Appearance a : {Appearance::Light, Appearance::Dark, Appearance::Desktop, Appearance::Dark}) {
    ASSERT_EQ(write_appearance(file, a), std::nullopt);
    EXPECT_EQ(read_appearance(file), a) << appearance_name(a);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Only the permission bits are compared, masked with 0777, so the file-type bits in st_mode
    // make no difference.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // Nothing of the writes is left beside it.
  auto entries = std::distance(std::filesystem::directory_iterator(tree.root()), std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);
}

TEST(WindowAppearance, ContentNotOneOfOursFollowsTheDesktop) {
  testing::TempTree tree;
  std::string file = appearance_file(tree.str());
  // Each text is near an accepted one but not equal to it: empty, wrong case, two lines, a leading
  // space, an extra blank line, too long, or a trailing NUL byte. Every one of them falls back to
  // Desktop.
  for (const std::string& text :
       {std::string(""), std::string("Light\n"), std::string("dark\nlight\n"), std::string(" dark"),
        std::string("dark\n\n"), std::string(100, 'd'), std::string("light") + std::string(1, '\0')}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(read_appearance(file), Appearance::Desktop) << '"' << text << '"';
  }
  // The bare word with no line end is still read as Light.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "light";
  EXPECT_EQ(read_appearance(file), Appearance::Light) << "without its line end";
  // A folder in its place, or a link, is not read.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_EQ(read_appearance(file), Appearance::Desktop);
  std::filesystem::remove(file);
  // The link's target holds text that would be accepted, so a Desktop result here can only come
  // from refusing the link itself.
  std::ofstream(tree / "elsewhere") << "dark\n";
  std::filesystem::create_symlink(tree / "elsewhere", file);
  EXPECT_EQ(read_appearance(file), Appearance::Desktop);
}

TEST(WindowAppearance, AFailedWriteSaysWhyAndKeepsTheOldFile) {
  testing::TempTree tree;
  std::string file = appearance_file(tree.str());
  ASSERT_EQ(write_appearance(file, Appearance::Light), std::nullopt);
  // Writing into a folder that does not exist must fail and give a reason.
  EXPECT_NE(write_appearance(tree / "gone/window-theme", Appearance::Dark), std::nullopt);
  // A folder where the file goes cannot be replaced by a file.
  std::string blocked = tree.dir("blocked/window-theme");
  // The file inside keeps the blocking folder non-empty.
  std::ofstream(blocked + "/inside") << "x";
  auto why = write_appearance(blocked, Appearance::Dark);
  ASSERT_NE(why, std::nullopt);
  // The reason carries the system's error text, and only its "os error" marker is checked.
  EXPECT_NE(why->find("os error"), std::string::npos) << *why;
  EXPECT_EQ(read_appearance(file), Appearance::Light);
  // The temporary name, the target plus ".tmp-" and this process id, must be gone after the failed
  // write.
  EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp-" + std::to_string(getpid())));
}

}  // namespace
}  // namespace vorn
