#pragma once
// The tray icon's image, built into the program.
#include <span>

namespace vorn {

// A PNG of the 22 x 22 black template glyph (copy of icons/tray-template.png).
std::span<const unsigned char> tray_glyph_png();

}  // namespace vorn
