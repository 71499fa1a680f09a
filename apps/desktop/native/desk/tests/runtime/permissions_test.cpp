/*
 * Checks that a capability lets a window call a built-in plugin command only when both the
 * window's label and the command are listed exactly, and that the refusal message names both.
 */
#include <gtest/gtest.h>

#include "runtime/permissions.h"

namespace {

TEST(Permissions, ABuiltinIsAllowedOnlyByItsExactNameToAListedWindow) {
  desk::Capability cap{
      "test", {"main", "tray-panel"}, {"plugin:window|title", "plugin:app|version", "plugin:dialog|open"}};
  // Names in the "plugin:x|y" form count as built-ins; a bare "plugin" and an application command
  // do not.
  for (const auto& p : cap.permissions) EXPECT_TRUE(desk::is_builtin_command(p)) << p;
  EXPECT_FALSE(desk::is_builtin_command("pty_spawn"));
  EXPECT_FALSE(desk::is_builtin_command("plugin"));

  struct Case {
    const char* label;
    const char* command;
    bool allowed;
  } cases[] = {
      {"main", "plugin:window|title", true},   {"tray-panel", "plugin:window|title", true},
      {"main", "plugin:app|version", true},    {"main", "plugin:dialog|open", true},
      {"main", "plugin:window|show", false},   {"main", "plugin:dialog|message", false},
      {"main", "plugin:window|title ", false}, {"Main", "plugin:window|title", false},
      {"other", "plugin:window|title", false}, {"", "plugin:window|title", false},
  };
  // Matching is exact: a trailing space, "Main", or an empty label is refused.
  for (const auto& c : cases)
    EXPECT_EQ(desk::command_allowed(cap, c.label, c.command), c.allowed) << c.label << " " << c.command;
  // The message quotes the window label in backticks.
  EXPECT_NE(desk::permission_error("plugin:window|set_size", "main").find("plugin:window|set_size"), std::string::npos);
  EXPECT_NE(desk::permission_error("plugin:window|set_size", "main").find("`main`"), std::string::npos);
}

}  // namespace
