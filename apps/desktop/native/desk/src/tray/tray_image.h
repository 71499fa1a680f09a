#pragma once
// Pixel work for the tray icon: the template recolouring and the StatusNotifierItem pixmap layout.
#include <vector>

#include "desk/app.h"

namespace desk::detail {

// A black template glyph keeps its shape (alpha) and becomes light, so it reads on a dark panel.
Icon recolour_template(const Icon& icon);

// RGBA rows to ARGB32 in network byte order, as IconPixmap wants them.
std::vector<unsigned char> argb_network_order(const Icon& icon);

}  // namespace desk::detail
