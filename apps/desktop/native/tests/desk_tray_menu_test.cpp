// Menu data, accelerators and the tray image work, without a bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk/menu.h"
#include "desk/src/tray_image.h"
#include "desk/tray.h"
#include "tray_glyph.h"

namespace {

using desk::Accelerator;

// The four Accelerator flags follow the order the cases show: CmdOrCtrl or Ctrl, Shift, Alt,
// Super. For example, "ctrl+alt+Delete" sets the first and third flags, which also shows that
// modifier names match in any case.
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
      {"CmdOrCtrl+", std::nullopt},          // no key
      {"CmdOrCtrl", std::nullopt},           // a modifier is not a key
      {"Hyper+N", std::nullopt},             // unknown modifier
      {"CmdOrCtrl+N+M", std::nullopt},       // two keys
      {"CmdOrCtrl++", std::nullopt},
      {"F25", std::nullopt},
      {"Ctrl+Banana", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(desk::parse_accelerator(c.text), c.want) << c.text;
}

// An accelerator that does not parse leaves the item in place with its text, just without a
// shortcut.
TEST(DeskMenuItem, DropsAnAcceleratorThatDoesNotParse) {
  EXPECT_TRUE(desk::MenuItem::item("new", "New", true, "CmdOrCtrl+N").accelerator);
  auto bad = desk::MenuItem::item("new", "New", true, "CmdOrCtrl+");
  EXPECT_FALSE(bad.accelerator);
  EXPECT_EQ(bad.text, "New");
}

// The built-in glyph must decode to 22 by 22 RGBA pixels that are all black, with at least one
// fully opaque pixel. Bytes that begin like a PNG signature but go on with junk decode to nothing,
// and so do no bytes at all.
TEST(DeskTrayImage, DecodesTheGlyphAndRefusesOtherBytes) {
  auto icon = desk::decode_png(vorn::tray_glyph_png());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 22);
  EXPECT_EQ(icon->height, 22);
  ASSERT_EQ(icon->rgba.size(), 22u * 22u * 4u);
  bool any_opaque = false;
  for (size_t i = 0; i < icon->rgba.size(); i += 4) {
    // ORing the red, green and blue bytes gives zero only when all three are zero.
    EXPECT_EQ(icon->rgba[i] | icon->rgba[i + 1] | icon->rgba[i + 2], 0) << "a black glyph";
    any_opaque |= icon->rgba[i + 3] == 255;
  }
  EXPECT_TRUE(any_opaque);

  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(desk::decode_png(junk));
  EXPECT_FALSE(desk::decode_png({}));
}

TEST(DeskTrayImage, BuiltInGlyphMatchesTheIconFile) {
  // The native folder is taken as the grandparent of VORN_TEST_DATA. The embedded glyph must equal
  // icons/tray-template.png byte for byte, so the two change together.
  auto native = std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path();
  std::ifstream file(native / "icons" / "tray-template.png", std::ios::binary);
  ASSERT_TRUE(file);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
  auto built_in = vorn::tray_glyph_png();
  EXPECT_EQ(bytes, std::vector<unsigned char>(built_in.begin(), built_in.end()));
}

// The 2 by 1 icon holds one opaque black pixel and one black pixel with alpha 40. Recolouring
// keeps each alpha but lifts the colour above 0xC0. argb_network_order moves alpha to the front of
// each pixel, so RGBA 10,20,30,40 becomes 40,10,20,30.
TEST(DeskTrayImage, TemplateKeepsShapeAndLightensColour) {
  desk::Icon icon{2, 1, {0, 0, 0, 255, 0, 0, 0, 40}};
  desk::Icon shown = desk::detail::recolour_template(icon);
  EXPECT_EQ(shown.rgba[3], 255);
  EXPECT_EQ(shown.rgba[7], 40);
  EXPECT_GT(shown.rgba[0], 0xC0) << "light enough for a dark panel";
  EXPECT_EQ(desk::detail::argb_network_order(desk::Icon{1, 1, {10, 20, 30, 40}}),
            (std::vector<unsigned char>{40, 10, 20, 30}));
}

}  // namespace
