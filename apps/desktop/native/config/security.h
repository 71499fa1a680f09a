#pragma once
// The content-security policy of every page and asset served to the windows. The pages' scripts and
// styles are their own files; React and the terminal emulator write style attributes and <style>
// elements, and the editor previews an SVG file as a data: image. Nothing else is loaded, framed,
// embedded or used as a base address.
#include <string_view>

namespace vorn::config {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "object-src 'none'; frame-src 'none'; base-uri 'none'";

}  // namespace vorn::config
