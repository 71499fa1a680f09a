/*
 * Builds the desk::Context the app starts from, out of compile-time identity, security and
 * capability constants. It holds one main window, the capability's windows and allowed builtins,
 * the given embedded assets, a 32×32 default icon and every window icon that decodes. It aborts
 * first if the built-in version is not plain major.minor.patch.
 */
#include "app/config.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "config/capability.h"
#include "config/identity.h"
#include "config/security.h"
#include "desk/tray.h"

namespace vorn {

namespace {

constexpr unsigned char kDefaultIcon[] = {
#include "config/default_icon.inc"
};
// 32×32 pixels at four bytes each; this ties the included data to the size given to default_icon
// below.
static_assert(sizeof kDefaultIcon == 32 * 32 * 4);

#include "window_icons.inc"

// "major.minor.patch" with plain decimal parts.
bool is_semver(std::string_view v) {
  int parts = 0;
  while (true) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end == v.data()) return false;
    // A part that starts with '0' and has more digits is refused, so "01.2.3" fails while "0.2.3"
    // passes.
    if (*v.data() == '0' && end - v.data() > 1) return false;
    ++parts;
    v.remove_prefix(static_cast<size_t>(end - v.data()));
    if (v.empty()) return parts == 3;
    if (v.front() != '.' || parts == 3) return false;
    v.remove_prefix(1);
  }
}

}  // namespace

desk::Context build_app_context(std::span<const desk::EmbeddedAsset> assets) {
  using namespace config;
  // This runs before any field is filled, so a bad constant stops the program at startup rather
  // than reaching the config.
  if (!is_semver(kVersion)) {
    std::fprintf(stderr, "the built-in version %.*s is not a semantic version\n", static_cast<int>(kVersion.size()),
                 kVersion.data());
    std::abort();
  }
  desk::Context ctx;
  ctx.config.product_name = std::string(kProductName);
  ctx.config.version = std::string(kVersion);
  ctx.config.identifier = std::string(kIdentifier);
  ctx.config.content_security_policy = std::string(kContentSecurityPolicy);

  desk::WindowOptions main;
  main.label = std::string(kMainLabel);
  main.url = std::string(kMainPage);
  main.title = std::string(kMainTitle);
  main.size = {kMainWidth, kMainHeight};
  main.min_size = desk::Size{kMainMinWidth, kMainMinHeight};
  // The page's --bg in its light and dark palettes, shown until the page paints.
  main.background = desk::WindowBackground{"#ede7e1", "#0b0c0f"};
  ctx.config.windows.push_back(std::move(main));

  ctx.capability.identifier = std::string(kCapabilityId);
  for (auto w : kCapabilityWindows) ctx.capability.windows.emplace_back(w);
  for (auto p : kAllowedBuiltins) ctx.capability.permissions.emplace_back(p);

  ctx.assets = desk::Assets(assets);
  // The default icon is copied into the context as 32×32 pixel data.
  ctx.default_icon = {32, 32, std::vector<unsigned char>(std::begin(kDefaultIcon), std::end(kDefaultIcon))};
  // A PNG that fails to decode is skipped without notice, so window_icons can hold fewer entries
  // than kWindowIcons.
  for (auto png : kWindowIcons)
    if (auto icon = desk::decode_png(png)) ctx.window_icons.push_back(std::move(*icon));
  return ctx;
}

}  // namespace vorn
