/*
 * Gives each test a private folder, made fresh under the system's temporary folder and removed
 * with all its contents when the TempTree is destroyed. The constructor stores the folder's
 * canonical path, and every helper builds its result from that root: dir, file and link create
 * what they name, while operator/ only joins a path. Each returns a string that can go straight
 * into an expectation. slurp reads a file back whole.
 */
#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vorn::testing {

class TempTree {
 public:
  TempTree() {
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("vorn-test-XXXXXX", &error);
    if (!made) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      // Without a folder nothing in the test can run; the failure is recorded first so the message
      // is kept.
      std::abort();
    }
    // Canonical, so expectations compare with what realpath gives.
    root_ = std::filesystem::canonical(made);
    g_free(made);
  }
  ~TempTree() {
    // The error_code form keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Not copyable, so only one object removes the folder.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string str() const { return root_.string(); }
  std::string operator/(const std::string& rel) const { return (root_ / rel).string(); }

  std::string dir(const std::string& rel) const {
    std::filesystem::create_directories(root_ / rel);
    return (root_ / rel).string();
  }
  // Missing parent folders are made first; binary mode writes content byte for byte.
  std::string file(const std::string& rel, const std::string& content = "") const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << content;
    return (root_ / rel).string();
  }
  // The target is stored as given and so resolves from the link's own folder:
  // link("home/proj_link", "proj") points at home/proj.
  std::string link(const std::string& rel, const std::string& target) const {
    std::filesystem::create_symlink(target, root_ / rel);
    return (root_ / rel).string();
  }

 private:
  std::filesystem::path root_;
};

// A missing file reads as an empty string.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vorn::testing
