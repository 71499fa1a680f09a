// The tray icon's glyph built into the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk/tray.h"
#include "tray/glyph.h"

namespace {

// Decoding the built-in glyph must give a 22 by 22 image with four RGBA bytes per pixel, and bytes
// that are not a whole PNG must give nothing.
TEST(TrayGlyph, DecodesTheGlyphAndRefusesOtherBytes) {
  auto icon = desk::decode_png(vorn::tray_glyph_png());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 22);
  EXPECT_EQ(icon->height, 22);
  ASSERT_EQ(icon->rgba.size(), 22u * 22u * 4u);
  bool any_opaque = false;
  for (size_t i = 0; i < icon->rgba.size(); i += 4) {
    // The glyph is black, so red, green and blue OR together to zero in every pixel; the shape
    // lies in alpha alone, and one fully opaque pixel shows the image is not blank.
    EXPECT_EQ(icon->rgba[i] | icon->rgba[i + 1] | icon->rgba[i + 2], 0) << "a black glyph";
    any_opaque |= icon->rgba[i + 3] == 255;
  }
  EXPECT_TRUE(any_opaque);

  // These bytes begin like a PNG signature but break off, so decoding must refuse them, as it must
  // an empty input.
  const unsigned char junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(desk::decode_png(junk));
  EXPECT_FALSE(desk::decode_png({}));
}

TEST(TrayGlyph, BuiltInGlyphMatchesTheIconFile) {
  // Two levels above VORN_TEST_DATA is the directory holding icons/tray-template.png, and the
  // built-in bytes must equal that file byte for byte.
  auto native = std::filesystem::path(VORN_TEST_DATA).parent_path().parent_path();
  std::ifstream file(native / "icons" / "tray-template.png", std::ios::binary);
  ASSERT_TRUE(file);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
  auto built_in = vorn::tray_glyph_png();
  EXPECT_EQ(bytes, std::vector<unsigned char>(built_in.begin(), built_in.end()));
}

}  // namespace
