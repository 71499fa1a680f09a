/*
 * Checks the capability that build_app_context produces against the built-in command table. It
 * must list 93 distinct permissions, and each one must be a built-in command. command_allowed must
 * grant a command only for an exact window label and an exact command string in that capability. A
 * trailing space, a capitalised label or an unknown window is therefore refused.
 */
#include <gtest/gtest.h>

#include <set>

#include "app_config.h"
#include "desk/permissions.h"

namespace {

TEST(Permissions, CapabilityAllowsExactlyTheListedBuiltinsToBothWindows) {
  desk::Context ctx = vorn::build_app_context({});
  const auto& cap = ctx.capability;
  std::set<std::string> unique(cap.permissions.begin(), cap.permissions.end());
  // Comparing the list size with the set size shows that no permission appears twice, so both
  // numbers must change together when the list does.
  EXPECT_EQ(cap.permissions.size(), 93u);
  EXPECT_EQ(unique.size(), 93u);
  for (const auto& p : cap.permissions) EXPECT_TRUE(desk::is_builtin_command(p)) << p;

  struct Case {
    const char* label;
    const char* command;
    bool allowed;
  } cases[] = {
      {"main", "plugin:window|title", true},
      {"tray-panel", "plugin:window|title", true},
      {"main", "plugin:app|version", true},
      {"main", "plugin:dialog|open", true},
      {"main", "plugin:window|show", false},
      {"main", "plugin:window|set_size", false},
      {"tray-panel", "plugin:window|start_dragging", false},
      {"main", "plugin:dialog|message", false},
      {"main", "plugin:dialog|confirm", false},
      {"main", "plugin:dialog|save", false},
      {"main", "plugin:webview|print", false},
      {"main", "plugin:window|title ", false},
      {"Main", "plugin:window|title", false},
      {"other", "plugin:window|title", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(desk::command_allowed(cap, c.label, c.command), c.allowed) << c.label << " " << c.command;
  // Only requires the refused command to appear somewhere in the message, not any fixed wording
  // around it.
  EXPECT_NE(desk::permission_error("plugin:window|set_size", "main").find("plugin:window|set_size"), std::string::npos);
}

}  // namespace
