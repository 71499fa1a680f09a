#pragma once
// Real repositories for git tests: a private HOME and a fixed identity, and a way to run git for setup.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "support/temp_tree.h"

namespace vorn::testing {

// Runs git in dir for setup; a failure fails the test. Returns standard output.
inline std::string git_setup(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"git", "-c", "init.defaultBranch=main", "-c", "advice.detachedHead=false"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  bool ran = g_spawn_sync(dir.c_str(), argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status,
                          &error);
  std::string text = out ? out : "";
  if (!ran) {
    ADD_FAILURE() << "git did not start: " << error->message;
    g_error_free(error);
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    std::string joined;
    for (auto& a : args) joined += a + " ";
    ADD_FAILURE() << joined << "failed: " << (err ? err : "");
  }
  g_free(out);
  g_free(err);
  return text;
}

// A temporary folder with HOME and git's identity pointed into it, so no user configuration leaks in.
class GitSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", t.dir("home"));
    env_.set("GIT_CONFIG_NOSYSTEM", "1");
    env_.set("GIT_AUTHOR_NAME", "Ann Example");
    env_.set("GIT_AUTHOR_EMAIL", "ann@example.com");
    env_.set("GIT_COMMITTER_NAME", "Ann Example");
    env_.set("GIT_COMMITTER_EMAIL", "ann@example.com");
  }
  // A repository with one commit of a.txt on main.
  std::string make_repo(const std::string& rel = "repo") {
    std::string dir = t.dir(rel);
    git_setup(dir, {"init", "-q"});
    t.file(rel + "/a.txt", "one\n");
    git_setup(dir, {"add", "a.txt"});
    git_setup(dir, {"commit", "-qm", "First commit"});
    return dir;
  }
  TempTree t;
  desk_test::ScopedEnv env_;
};

}  // namespace vorn::testing
