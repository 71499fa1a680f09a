#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "scoped_env.h"
#include "support/terminal_page.h"
#include "terminals/spawn.h"

namespace {

using vorn::testing::TerminalPage;
using vorn::testing::TestApp;

// The environment a real terminal child sees, as printed by env(1).
std::map<std::string, std::string> child_environment(const std::string& id) {
  TestApp app;
  TerminalPage page{app};
  EXPECT_EQ(page.spawn({.id = id, .program = "/usr/bin/env", .cols = 200, .rows = 50}).text, "null");
  EXPECT_TRUE(page.sink->wait_exit(1));
  const std::string out = page.output();
  std::map<std::string, std::string> env;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return env;
}

// The ones that would point git in the terminal at another repository or configuration.
const char* const kRepositoryChoice[] = {
    "GIT_DIR",
    "GIT_WORK_TREE",
    "GIT_INDEX_FILE",
    "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_COMMON_DIR",
    "GIT_NAMESPACE",
    "GIT_CONFIG_PARAMETERS",
    "GIT_CONFIG_COUNT",
    "GIT_CONFIG_KEY_0",
    "GIT_CONFIG_VALUE_0",
    "GIT_CONFIG_KEY_12",
    "GIT_CEILING_DIRECTORIES",
};

// The program's own variables, as the e2e runner, a debugging session or a launcher would set them.
const char* const kOwn[] = {"VORN_AUTOMATION", "VORN_LOG", "DESK_COMPOSITING", "WEBKIT_INSPECTOR_SERVER",
                            "GIO_LAUNCHED_DESKTOP_FILE"};

TEST(PtyEnvironment, CleanedSetAndWidened) {
  desk_test::ScopedEnv vars;
  ASSERT_FALSE(vorn::removed_variables().empty());
  for (const char* name : vorn::removed_variables()) vars.set(name, "leak");
  for (const char* name : kRepositoryChoice) vars.set(name, "leak");
  vars.set("TERM", "dumb");
  vars.set("GIT_AUTHOR_NAME", "Kept Author");
  for (const char* name : kOwn) vars.set(name, "leak");
  const std::string inherited = "/usr/bin:/bin";
  vars.set("PATH", inherited);

  const std::string added =
      "/h/.local/bin:/h/.bun/bin:/h/.cargo/bin:/h/.npm-global/bin:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin";
  struct Case {
    const char* home;       // nullptr: unset
    const char* path;       // nullptr: unset
    std::string want_path;  // empty: no PATH at all
  } cases[] = {
      {"/h", inherited.c_str(), added + ":" + inherited},
      // Without PATH the system's default folders, never an empty entry (the terminal's folder).
      {"/h", nullptr, added + ":/bin:/usr/bin"},
      {"/h", ".:/usr/bin::bin:/usr/bin", added + ":/usr/bin"},
      {"/h", "/opt/caf\xe9/bin:/usr/bin", added + ":/usr/bin"},
      {"", inherited.c_str(), "/home/linuxbrew/.linuxbrew/bin:/usr/local/bin:" + inherited},
      {nullptr, inherited.c_str(), inherited},
      {nullptr, ":/usr/bin:.", "/usr/bin"},
      {"/h\xff", inherited.c_str(), inherited},  // not UTF-8: no home folders
      {nullptr, nullptr, ""},                    // neither: no PATH at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want_path);
    vars.set("HOME", c.home);
    vars.set("PATH", c.path);
    auto env = child_environment("s1-agent");
    vars.set("PATH", inherited);

    for (const char* name : vorn::removed_variables()) EXPECT_EQ(env.count(name), 0u) << name;
    for (const char* name : kRepositoryChoice) EXPECT_EQ(env.count(name), 0u) << name;
    EXPECT_EQ(env["TERM"], "xterm-256color");
    EXPECT_EQ(env["COLORTERM"], "truecolor");
    EXPECT_EQ(env["FORCE_COLOR"], "3");
    EXPECT_EQ(env["VORN_SESSION_ID"], "s1-agent");
    EXPECT_EQ(env["GIT_AUTHOR_NAME"], "Kept Author");
    for (const char* name : kOwn) EXPECT_EQ(env.count(name), 0u) << name;
    if (!c.want_path.empty())
      EXPECT_EQ(env["PATH"], c.want_path);
    else
      EXPECT_EQ(env.count("PATH"), 0u);
  }
}

}  // namespace
