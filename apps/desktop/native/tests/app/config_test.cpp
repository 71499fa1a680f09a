// The built-in capability: which of the framework's built-in commands the application's pages may call.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/config.h"

namespace {

// Checks the capability that build_app_context produces from empty input.
TEST(Capability, AllowsExactlyTheListedBuiltinsToBothWindows) {
  desk::Context ctx = vorn::build_app_context({});
  const auto& cap = ctx.capability;
  std::set<std::string> unique(cap.permissions.begin(), cap.permissions.end());
  EXPECT_EQ(cap.permissions.size(), 93u);
  // Equal totals for the list and the set show that no permission is listed twice.
  EXPECT_EQ(unique.size(), 93u);
  for (const auto& p : cap.permissions) EXPECT_TRUE(p.starts_with("plugin:")) << p;
  EXPECT_EQ(cap.windows, (std::vector<std::string>{"main", "tray-panel"}));

  struct Case {
    const char* command;
    bool granted;
  } cases[] = {
      {"plugin:window|title", true},    {"plugin:app|version", true},      {"plugin:dialog|open", true},
      {"plugin:window|show", false},    {"plugin:window|set_size", false}, {"plugin:window|start_dragging", false},
      {"plugin:dialog|message", false}, {"plugin:dialog|confirm", false},  {"plugin:dialog|save", false},
      {"plugin:webview|print", false},
  };
  // Granted commands must appear exactly once; refused ones, such as plugin:window|show, must not
  // appear at all.
  for (const auto& c : cases)
    EXPECT_EQ(std::count(cap.permissions.begin(), cap.permissions.end(), c.command), c.granted ? 1 : 0) << c.command;
}

}  // namespace
