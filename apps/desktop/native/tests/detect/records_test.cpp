#include <gtest/gtest.h>

#include <string>

#include "detect/records.h"
#include "probe_sandbox.h"

namespace {

using vorn::testing::any_system_install;
using vorn::testing::Probes;

TEST_F(Probes, NothingInstalled) {
  // Fixed folders such as /usr/local/bin are searched whatever PATH says, so a real install there
  // would change the expected output.
  if (any_system_install()) GTEST_SKIP() << "a tool is installed in a fixed search folder";
  EXPECT_EQ(vorn::detected_tools().dump(), R"([{"name":"git","path":null,"version":null,"required":true},)"
                                           R"({"name":"tmux","path":null,"version":null,"required":true},)"
                                           R"({"name":"gh","path":null,"version":null,"required":false}])");
  EXPECT_EQ(vorn::detected_agents().dump(),
            R"([{"kind":"claude","display_name":"Claude Code","path":null,"version":null,"installed":false},)"
            R"({"kind":"codex","display_name":"Codex","path":null,"version":null,"installed":false},)"
            R"({"kind":"gemini","display_name":"Gemini CLI","path":null,"version":null,"installed":false}])");
}

TEST_F(Probes, StandInProgramsAreFoundAndProbed) {
  if (any_system_install()) GTEST_SKIP() << "a tool is installed in a fixed search folder";
  // Folder a comes before b on PATH, so this git is the one reported even though it cannot run,
  // and its version stays null.
  auto git_plain = script(root / "a" / "git", "echo never", false);  // earlier, not executable: wins, no version
  script(root / "b" / "git", "echo git version 9");
  // This tmux prints only when its first argument is -V, so a version here shows the probe passes
  // that flag.
  script(root / "b" / "tmux", "[ \"$1\" = -V ] && echo tmux 3.3a");
  // This gh writes only to stderr, so it is found but gets no version.
  script(root / "home/.local/bin/gh", "echo gh on stderr >&2");
  // The version keeps the text but loses the trailing carriage return.
  auto claude = script(root / "home/.bun/bin/claude", "printf '2.0.1 (Claude Code)\\r\\n'");

  auto tools = vorn::detected_tools();
  EXPECT_EQ(tools[0]["path"], git_plain.string());
  EXPECT_TRUE(tools[0]["version"].is_null());
  EXPECT_EQ(tools[1]["version"], "tmux 3.3a");
  EXPECT_TRUE(tools[2]["path"].is_string());
  EXPECT_TRUE(tools[2]["version"].is_null());

  auto agents = vorn::detected_agents();
  EXPECT_EQ(agents[0].dump(), R"({"kind":"claude","display_name":"Claude Code","path":")" + claude.string() +
                                  R"j(","version":"2.0.1 (Claude Code)","installed":true})j");
  EXPECT_EQ(agents[1]["installed"], false);
}

}  // namespace
