/*
 * Gives detection tests a scratch root under the temp folder, named by process id. Inside it,
 * folders a and b are the only PATH entries and home is HOME. SetUp saves HOME, PATH and SHELL
 * before changing them. TearDown unsets all three, restores the saved values and deletes the root.
 * script writes small shell programs into the sandbox, and any_system_install reports whether a
 * probed tool already sits in a fixed folder that the sandbox cannot hide.
 */
#pragma once
// Probe tests: a temporary HOME and two PATH folders, and stand-in programs to find and run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vorn::testing {

namespace fs = std::filesystem;

// A temporary HOME and two PATH folders, restored afterwards.
class Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vorn-detect-" + std::to_string(getpid()));
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directories(root / "home");
    for (const char* name : {"HOME", "PATH", "SHELL"})
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("PATH", ((root / "a").string() + ":" + (root / "b").string()).c_str(), 1);
  }
  void TearDown() override {
    // Unsetting first clears any of these variables that a test set but that did not exist at
    // SetUp, since only the saved ones are put back.
    for (const char* name : {"HOME", "PATH", "SHELL"}) unsetenv(name);
    for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
    fs::remove_all(root);
  }
  fs::path script(const fs::path& at, const std::string& body, bool executable = true) {
    fs::create_directories(at.parent_path());
    std::ofstream(at) << "#!/bin/sh\n" << body << "\n";
    // A non-executable script keeps only owner read and write, so a test can place a program of
    // the right name that cannot be run.
    fs::permissions(at, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return at;
  }
  fs::path root;
  std::vector<std::pair<std::string, std::string>> saved;
};

inline bool any_system_install() {
  for (const char* name : {"git", "tmux", "gh", "claude", "codex", "gemini"})
    for (const char* dir : {"/usr/local/bin/", "/home/linuxbrew/.linuxbrew/bin/"})
      if (fs::exists(std::string(dir) + name)) return true;
  return false;
}

}  // namespace vorn::testing
