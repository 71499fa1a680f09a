#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "desk/storage.h"

namespace {

TEST(StorageCheck, SaysWhyTheDataFolderTakesNoWrites) {
  auto dir = std::filesystem::temp_directory_path() / ("desk-storage-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EQ(desk::storage_write_error(dir.string()), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(dir));  // the probe is gone again
  EXPECT_EQ(desk::storage_write_error((dir / "missing").string()), "No such file or directory (os error 2)");
  // A folder that cannot be written, for root as for anyone: a read-only file system.
  if (geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
    EXPECT_EQ(desk::storage_write_error(dir.string()), "Read-only file system (os error 30)");
    umount2(dir.c_str(), MNT_DETACH);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
