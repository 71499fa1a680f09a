// Menu data, accelerators and the tray image work, without a bus.
#include <gtest/gtest.h>

#include "desk/menu.h"
#include "desk/tray.h"
#include "tray/tray_image.h"

namespace {

using desk::Accelerator;

// By these cases, the Accelerator fields run control, shift, alt, super, then the key. Modifier
// names match in any case, as "ctrl+alt" shows, and exactly one known key must follow them: "F25"
// and "Banana" are rejected, while "," is accepted.
TEST(DeskAccelerator, ParsesModifiersAndOneKey) {
  struct Case {
    const char* text;
    std::optional<Accelerator> want;
  } cases[] = {
      {"CmdOrCtrl+N", Accelerator{true, false, false, false, "N"}},
      {"CommandOrControl+Shift+Z", Accelerator{true, true, false, false, "Z"}},
      {"ctrl+alt+Delete", Accelerator{true, false, true, false, "Delete"}},
      {"Super+F12", Accelerator{false, false, false, true, "F12"}},
      {"Q", Accelerator{false, false, false, false, "Q"}},
      {"Shift+,", Accelerator{false, true, false, false, ","}},
      {"", std::nullopt},
      {"CmdOrCtrl+", std::nullopt},     // no key
      {"CmdOrCtrl", std::nullopt},      // a modifier is not a key
      {"Hyper+N", std::nullopt},        // unknown modifier
      {"CmdOrCtrl+N+M", std::nullopt},  // two keys
      {"CmdOrCtrl++", std::nullopt},
      {"F25", std::nullopt},
      {"Ctrl+Banana", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(desk::parse_accelerator(c.text), c.want) << c.text;
}

// item() drops an accelerator that does not parse but keeps the label.
TEST(DeskMenuItem, DropsAnAcceleratorThatDoesNotParse) {
  EXPECT_TRUE(desk::MenuItem::item("new", "New", true, "CmdOrCtrl+N").accelerator);
  auto bad = desk::MenuItem::item("new", "New", true, "CmdOrCtrl+");
  EXPECT_FALSE(bad.accelerator);
  EXPECT_EQ(bad.text, "New");
}

TEST(DeskTrayImage, TemplateKeepsShapeAndLightensColour) {
  // An opaque black pixel and a black pixel with alpha 40. The alphas at bytes 3 and 7 must stay
  // the same while the colour is raised above 0xC0.
  desk::Icon icon{2, 1, {0, 0, 0, 255, 0, 0, 0, 40}};
  desk::Icon shown = desk::detail::recolour_template(icon);
  EXPECT_EQ(shown.rgba[3], 255);
  EXPECT_EQ(shown.rgba[7], 40);
  EXPECT_GT(shown.rgba[0], 0xC0) << "light enough for a dark panel";
  // {10, 20, 30, 40} becomes {40, 10, 20, 30}: the alpha byte moves first and the colour bytes
  // keep their order.
  EXPECT_EQ(desk::detail::argb_network_order(desk::Icon{1, 1, {10, 20, 30, 40}}),
            (std::vector<unsigned char>{40, 10, 20, 30}));
}

}  // namespace
