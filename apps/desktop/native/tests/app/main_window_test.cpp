// The script that takes the main window to a route.
#include <gtest/gtest.h>

#include "app/main_window.h"

namespace {

TEST(NavigateScript, RouteTravelsAsAJsonString) {
  struct Case {
    std::string route, detail;
  } cases[] = {
      {"/settings", R"("/settings")"},
      {"/session/a\"b\\c", R"("/session/a\"b\\c")"},
      {"/session/\n", R"("/session/\n")"},
      {"/é", "\"/é\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vorn::navigate_script(c.route),
              "window.dispatchEvent(new CustomEvent('vorn:navigate',{detail:" + c.detail + "}))");
}

}  // namespace
