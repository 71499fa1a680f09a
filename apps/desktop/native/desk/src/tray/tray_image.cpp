/*
 * Decodes a PNG into an Icon of tightly packed 8-bit RGBA rows, then reshapes such pixels for the
 * tray: it recolours template glyphs and reorders each pixel to ARGB bytes.
 */
#include "tray/tray_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "desk/glib_ptr.h"
#include "desk/tray.h"

namespace desk {

std::optional<Icon> decode_png(std::span<const unsigned char> png) {
  GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  // GError details are discarded; only the two success flags decide the result.
  bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // Close even after a failed write, or the loader complains when it is finalised.
  bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!written || !closed) return std::nullopt;
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  // Only 8-bit RGB images are accepted; any other layout gives nullopt.
  if (!decoded || gdk_pixbuf_get_bits_per_sample(decoded) != 8 ||
      gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB)
    return std::nullopt;
  // Guarantees four channels whether or not the PNG had alpha; FALSE means no colour is made
  // transparent.
  GPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!rgba) return std::nullopt;

  Icon icon;
  icon.width = gdk_pixbuf_get_width(rgba.get());
  icon.height = gdk_pixbuf_get_height(rgba.get());
  // Rows may be padded beyond width*4 bytes; copying exactly width*4 bytes per row drops the
  // padding, so a 3-pixel-wide row yields 12 bytes.
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
  icon.rgba.reserve(static_cast<size_t>(icon.width) * icon.height * 4);
  for (int y = 0; y < icon.height; ++y) {
    const guchar* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    icon.rgba.insert(icon.rgba.end(), row, row + static_cast<ptrdiff_t>(icon.width) * 4);
  }
  return icon;
}

namespace detail {

Icon recolour_template(const Icon& icon) {
  Icon out = icon;
  // The i + 3 bound skips a trailing partial pixel; each alpha byte is left as it was.
  for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 0xF2;
  }
  return out;
}

std::vector<unsigned char> argb_network_order(const Icon& icon) {
  std::vector<unsigned char> out(icon.rgba.size());
  // Example: the RGBA bytes (10, 20, 30, 255) become (255, 10, 20, 30).
  for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    out[i] = icon.rgba[i + 3];
    out[i + 1] = icon.rgba[i];
    out[i + 2] = icon.rgba[i + 1];
    out[i + 3] = icon.rgba[i + 2];
  }
  return out;
}

}  // namespace detail
}  // namespace desk
