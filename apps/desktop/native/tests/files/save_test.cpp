// Saves that replace a file whole or not at all, and opens that cannot be led out of the root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/beneath.h"
#include "files/list.h"
#include "files/paths.h"
#include "files/read.h"
#include "files/write.h"
#include "support/temp_tree.h"

namespace vorn {
namespace {

using testing::slurp;
using testing::TempTree;

// Collects bare file names without folders. It is used to show that a save leaves no temporary
// file next to its target.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A small tmpfs of its own, so that the disk can be filled; only root may mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& at) : at_(at) {
    // Only root may mount, so mounted_ stays false for other users and the test using it is
    // skipped. size=256k keeps the filesystem small enough to fill quickly.
    mounted_ = geteuid() == 0 && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH unmounts lazily, so the tmpfs goes away even if something under it is still open.
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Takes every free block.
  void fill() const {
    // The filler file stays in the tmpfs and keeps holding the space for the rest of the test.
    int fd = open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    std::string block(4096, 'f');
    // Loops until write returns 0 or -1, which means no whole block fits any more.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // After whole blocks, pieces of 2048, 1024 and so on down to 1 byte use up whatever partial
    // space is left.
    for (size_t n = 2048; n > 0; n /= 2) {
      while (write(fd, block.data(), n) > 0) {
      }
    }
    close(fd);
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

// The old file's mode is set to 0751 beforehand. It must still be 0751 after the save, so the
// replacement takes the old permission bits rather than defaults.
TEST(Save, ReplacesTheFileWholeKeepingItsMode) {
  TempTree t;
  t.file("proj/a.sh", "old");
  ASSERT_EQ(chmod((t / "proj/a.sh").c_str(), 0751), 0);
  ASSERT_TRUE(write_file(t / "proj", "a.sh", "new text"));
  EXPECT_EQ(slurp(t / "proj/a.sh"), "new text");
  struct stat st {};
  ASSERT_EQ(stat((t / "proj/a.sh").c_str(), &st), 0);
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(names_in(t / "proj"), std::set<std::string>{"a.sh"});  // no temporary file left
}

TEST(Save, AFullDiskLeavesTheOldFileAsItWas) {
  TempTree t;
  t.dir("disk");
  SmallDisk disk(t / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  // The old text fills one 4096-byte block and is written before the disk is filled, so it exists
  // with real content.
  const std::string old(4096, 'o');
  t.file("disk/proj/notes.txt", old);
  disk.fill();
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"one key more", old + "k"},
      {"a large edit", std::string(512 * 1024, 'n')},
      {"a shorter text", "short"},
  };
  for (const Case& c : cases) {
    // Even a shorter text needs blocks of its own until the rename lets the old ones go.
    auto saved = write_file(t / "disk/proj", "notes.txt", c.text);
    // Every case must fail with the no-space error, even the text shorter than the old one. This
    // shows the save writes a new file rather than overwriting the old one in place.
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error(), "No space left on device (os error 28)") << c.what;
    // Using EXPECT_TRUE on == keeps a 4096-byte mismatch out of the failure output.
    EXPECT_TRUE(slurp(t / "disk/proj/notes.txt") == old) << c.what;
    // A failed save must not leave a half-written temporary file beside notes.txt.
    EXPECT_EQ(names_in(t / "disk/proj"), std::set<std::string>{"notes.txt"}) << c.what;
  }
}

// Each round forks a child that saves in an endless loop and kills it with SIGKILL after a varying
// delay. Wherever the child dies, the file must equal one of the two 4 MiB texts in full.
TEST(Save, AKilledSaveLeavesTheOldOrTheNewFile) {
  TempTree t;
  const std::string old(4 << 20, 'o');
  const std::string fresh(4 << 20, 'n');
  t.file("proj/big.txt", old);
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Odd rounds write the old text and even rounds the new one, so across rounds the file
      // changes in both directions.
      const std::string& text = round % 2 ? old : fresh;
      while (true) (void)write_file(t / "proj", "big.txt", text);
    }
    // By precedence this is 5 + (7 * round % 40) ms. For example, round 6 gives 5 + 42 % 40 = 7
    // ms, so kills land at different points within a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round % 40));
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before the file is read, so no save can still be running.
    waitpid(child, &status, 0);
    std::string now = slurp(t / "proj/big.txt");
    EXPECT_TRUE(now == old || now == fresh) << "round " << round << ": " << now.size() << " bytes";
    for (const std::string& name : names_in(t / "proj")) {
      if (name != "big.txt") std::filesystem::remove(t / ("proj/" + name));  // a killed save's temporary file
    }
  }
}

// A normal save of a file deleted from disk is refused with "no such path". A save with the last
// argument true creates the file again. With no old mode to keep, the new file gets 0666 minus the
// umask.
TEST(Save, SaveAgainMakesAFileDeletedWhileOpen) {
  TempTree t;
  t.file("proj/src/gone.ts", "x");
  t.file("outside/keep.txt", "k");
  std::filesystem::remove(t / "proj/src/gone.ts");
  const std::string root = t / "proj";
  auto refused = write_file(root, "src/gone.ts", "kept");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no such path: src/gone.ts");
  ASSERT_TRUE(write_file(root, "src/gone.ts", "kept", true));
  EXPECT_EQ(slurp(t / "proj/src/gone.ts"), "kept");
  // The umask can only be read by setting it, so it is set to 0 and put back straight away.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat((t / "proj/src/gone.ts").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  ASSERT_TRUE(write_file(root, "top.txt", "at the root", true));
  EXPECT_EQ(slurp(t / "proj/top.txt"), "at the root");

  // Even when creation is allowed, the parent folder must exist, the path must stay inside the
  // root, and a path that names a folder is refused. This holds whether the folder is named
  // through ".." or with a trailing slash.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nofolder/a.txt", "no such path: nofolder/a.txt"},
      {"../outside/new.txt", "path escapes the project root"},
      {"src/..", "that is a directory"},
      {"src/", "that is a directory"},
  };
  for (const auto& [rel, error] : cases) {
    auto got = write_file(root, rel, "x", true);
    ASSERT_FALSE(got) << rel;
    EXPECT_EQ(got.error(), error) << rel;
  }
  // The refused escape must not have created new.txt in the outside folder.
  EXPECT_EQ(names_in(t / "outside"), std::set<std::string>{"keep.txt"});
}

TEST(Beneath, OpensPathsBelowTheRootOnly) {
  TempTree t;
  t.file("proj/src/a.txt", "a");
  t.file("outside/a.txt", "out");
  const std::string root = t / "proj";
  // Both openers get the same checks. A file below the root opens, the root itself opens as a
  // folder, a missing file gives the system error text, and an absolute path outside gives the
  // escape error.
  for (auto open_fn : {&open_beneath, &open_beneath_walk}) {
    auto ok = open_fn(root, root + "/src/a.txt", O_RDONLY, 0);
    ASSERT_TRUE(ok) << ok.error();
    auto itself = open_fn(root, root, O_RDONLY | O_DIRECTORY, 0);
    EXPECT_TRUE(itself) << itself.error();
    auto missing = open_fn(root, root + "/src/none", O_RDONLY, 0);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
    auto outside = open_fn(root, t / "outside/a.txt", O_RDONLY, 0);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), "path escapes the project root");
  }
  // A folder that became a link after the check, whether it leads out or not.
  std::filesystem::rename(t / "proj/src", t / "proj/real");
  for (const char* target : {"../../outside", "../real"}) {
    std::filesystem::remove(t / "proj/src");
    t.link("proj/src", target);
    auto walked = open_beneath_walk(root, root + "/src/a.txt", O_RDONLY, 0);
    ASSERT_FALSE(walked) << target;
    EXPECT_EQ(walked.error(), "path escapes the project root") << target;
  }
  std::filesystem::remove(t / "proj/src");
  // This link's target is absolute and leads out; open_beneath must refuse it.
  t.link("proj/src", t / "outside");
  auto absolute = open_beneath(root, root + "/src/a.txt", O_RDONLY, 0);
  ASSERT_FALSE(absolute);
  EXPECT_EQ(absolute.error(), "path escapes the project root");
}

// A folder of the project swapped again and again for a link to a folder outside while files
// below it are written, read and listed: nothing outside is ever touched or shown.
TEST(Beneath, AFolderSwappedForALinkNeverLeadsOutside) {
  TempTree t;
  t.file("proj/sub/f.txt", "inside");
  t.file("outside/f.txt", "OUTSIDE");
  t.file("outside/secret.txt", "OUTSIDE");
  // swap starts as a link to the outside folder. Exchanging it with sub again and again makes
  // "sub" alternately the real folder and that link.
  t.link("proj/swap", t / "outside");
  const std::string root = t / "proj";
  std::atomic<bool> stop{false};
  // RENAME_EXCHANGE swaps both names in one step, so at every moment one of sub and swap is the
  // link.
  std::thread swapper([&] {
    std::string a = t / "proj/sub", b = t / "proj/swap";
    while (!stop) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  });
  int written = 0, read_outside = 0, listed_outside = 0;
  for (int i = 0; i < 400; ++i) {
    // Saves may be refused while sub is the link. Only successes are counted, and the count is
    // only recorded, not checked.
    if (write_file(root, "sub/f.txt", "inside " + std::to_string(i))) ++written;
    auto got = read_file(root, "sub/f.txt");
    // Reading the text "OUTSIDE" would mean the read went through the link.
    if (got && got->text == "OUTSIDE") ++read_outside;
    auto listed = list_dir(root, "sub");
    if (listed) {
      // sub holds only f.txt, so any other name, such as secret.txt, could only come from the
      // outside folder.
      for (const auto& e : *listed) listed_outside += e.name != "f.txt";
    }
  }
  // stop is atomic so the swapper thread sees it. The join comes before the checks, so no swap
  // runs while they read the outside folder.
  stop = true;
  swapper.join();
  EXPECT_EQ(slurp(t / "outside/f.txt"), "OUTSIDE");
  EXPECT_EQ(names_in(t / "outside"), (std::set<std::string>{"f.txt", "secret.txt"}));
  EXPECT_EQ(read_outside, 0);
  EXPECT_EQ(listed_outside, 0);
  // The number of saves that land inside depends on timing, so it is reported rather than
  // asserted.
  RecordProperty("writes_inside", written);
}

}  // namespace
}  // namespace vorn
