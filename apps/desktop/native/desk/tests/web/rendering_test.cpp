// The rendering choice: which GL renderers are software rasterisers, and the override's values.
#include <gtest/gtest.h>

#include "web/rendering.h"

namespace {

using desk::detail::Compositing;
using desk::detail::compositing_override;
using desk::detail::is_software_renderer;

// The names of Mesa's and SwiftShader's software rasterisers count as software. Hardware drivers
// and virgl do not, even when the string mentions LLVM, as the radeonsi one does.
TEST(Rendering, SoftwareRenderersAreRecognised) {
  struct Case {
    const char* renderer;
    bool software;
  };
  for (const Case& c : {
           Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"softpipe", true},
           Case{"Software Rasterizer", true},
           Case{"Mesa DRI swrast", true},
           Case{"Google SwiftShader", true},
           Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
           Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
           Case{"virgl", false},
       }) {
    EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
  }
}

// Only the exact lowercase words set an override; uppercase, empty, other values and a null
// pointer all mean none.
TEST(Rendering, OverrideTakesOnlyOnAndOff) {
  EXPECT_EQ(compositing_override("on"), Compositing::On);
  EXPECT_EQ(compositing_override("off"), Compositing::Off);
  for (const char* other : {"", "1", "ON", "yes"}) EXPECT_EQ(compositing_override(other), std::nullopt) << other;
  EXPECT_EQ(compositing_override(nullptr), std::nullopt);
}

}  // namespace
