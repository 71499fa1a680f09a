// Placing the tray panel under the icon.
#include <gtest/gtest.h>

#include "tray/panel.h"

namespace {

using desk::Monitor;
using desk::Position;
using desk::Rect;

// Expected values imply a 320-wide, 460-high panel, 6 below the icon and 8 from a monitor edge.
// Middle: the centre 1012 minus 160 gives 852, and the icon bottom 24 plus 6 gives 30. Right edge:
// 1920-320-8=1592. Bottom: 1056-6-460=590.
TEST(PanelPosition, CentredUnderTheIconAndKeptOnTheMonitor) {
  const Monitor hd{{0, 0}, {1920, 1080}, 1.0};
  const Monitor hidpi{{0, 0}, {3840, 2160}, 2.0};
  const Monitor right_of{{1920, 0}, {1280, 1024}, 1.0};
  const Monitor narrow{{0, 0}, {300, 800}, 1.0};
  struct Case {
    const char* what;
    Rect icon;
    double scale;
    std::optional<Monitor> monitor;
    Position want;
  } cases[] = {
      {"middle of the top bar", {{1000, 0}, {24, 24}}, 1, hd, {852, 30}},
      {"point only (Activate)", {{1000, 10}, {0, 0}}, 1, hd, {840, 16}},
      {"near the right edge", {{1910, 0}, {10, 24}}, 1, hd, {1592, 30}},
      {"near the left edge", {{2, 0}, {24, 24}}, 1, hd, {8, 30}},
      {"scaled by the panel's factor", {{2000, 0}, {48, 48}}, 2, hidpi, {852, 30}},
      {"failed scale counts as 1", {{1000, 0}, {24, 24}}, 0, hd, {852, 30}},
      {"monitor offset", {{1930, 0}, {24, 24}}, 1, right_of, {1928, 30}},
      {"narrower than 336: the left margin wins", {{150, 0}, {24, 24}}, 1, narrow, {8, 30}},
      {"no monitor: unclamped", {{2, 0}, {24, 24}}, 1, std::nullopt, {-146, 30}},
      {"bottom panel: opens above the icon", {{1000, 1056}, {24, 24}}, 1, hd, {852, 590}},
      {"bottom, point only", {{1000, 1070}, {0, 0}}, 1, hd, {840, 604}},
  };
  // Icon rectangles are divided by the scale (2000/2=1000, so the 2x case matches the 1x one).
  // Without a monitor nothing is clamped: 14-160 gives -146.
  for (const auto& c : cases) {
    Position p = vorn::panel_position(c.icon, c.scale, c.monitor);
    EXPECT_DOUBLE_EQ(p.x, c.want.x) << c.what;
    EXPECT_DOUBLE_EQ(p.y, c.want.y) << c.what;
  }
}

}  // namespace
