// Which desktops count as dark for the colour a window shows before its page paints.
#include <gtest/gtest.h>

#include "web/background.h"

namespace {

using desk::detail::theme_is_dark;

TEST(Background, DarkDesktopsAreThoseWebKitReportsAsDark) {
  struct Case {
    const char* theme;
    bool prefer_dark;
    bool dark;
  };
  for (const Case& c : {
           Case{"Adwaita", false, false},
           Case{"Adwaita-dark", false, true},
           Case{"Arc-Dark", false, true},
           Case{"Adwaita:dark", false, true},
           Case{"Adwaita", true, true},
           Case{"", false, false},
           Case{"Darkroom", false, false},
       }) {
    EXPECT_EQ(theme_is_dark(c.theme, c.prefer_dark), c.dark) << c.theme << " " << c.prefer_dark;
  }
}

}  // namespace
