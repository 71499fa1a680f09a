#include "app/config.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "config/capability.h"
#include "config/identity.h"
#include "desk/glib_ptr.h"

namespace vorn {

namespace {

constexpr unsigned char kDefaultIcon[] = {
#include "config/default_icon.inc"
};
static_assert(sizeof kDefaultIcon == 32 * 32 * 4);

// "major.minor.patch" with plain decimal parts.
bool is_semver(std::string_view v) {
  int parts = 0;
  while (true) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end == v.data()) return false;
    if (*v.data() == '0' && end - v.data() > 1) return false;
    ++parts;
    v.remove_prefix(static_cast<size_t>(end - v.data()));
    if (v.empty()) return parts == 3;
    if (v.front() != '.' || parts == 3) return false;
    v.remove_prefix(1);
  }
}

// A script digest as a content-security policy writes it: 'sha256-<Base64>'.
std::string script_digest(const desk::Assets& assets, const desk::EmbeddedAsset& asset) {
  auto found = assets.find(asset.path);
  if (!found) return {};
  desk::GLibPtr<GChecksum, g_checksum_free> sum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(sum.get(), found->bytes.data(), static_cast<gssize>(found->bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(sum.get(), digest, &length);
  desk::GCharPtr b64(g_base64_encode(digest, length));
  return "'sha256-" + std::string(b64.get()) + "'";
}

}  // namespace

desk::Context build_app_context(std::span<const desk::EmbeddedAsset> assets) {
  using namespace config;
  if (!is_semver(kVersion)) {
    std::fprintf(stderr, "the built-in version %.*s is not a semantic version\n", static_cast<int>(kVersion.size()),
                 kVersion.data());
    std::abort();
  }
  desk::Context ctx;
  ctx.config.product_name = std::string(kProductName);
  ctx.config.version = std::string(kVersion);
  ctx.config.identifier = std::string(kIdentifier);

  desk::WindowOptions main;
  main.label = std::string(kMainLabel);
  main.url = std::string(kMainPage);
  main.title = std::string(kMainTitle);
  main.size = {kMainWidth, kMainHeight};
  main.min_size = desk::Size{kMainMinWidth, kMainMinHeight};
  ctx.config.windows.push_back(std::move(main));

  ctx.capability.identifier = std::string(kCapabilityId);
  for (auto w : kCapabilityWindows) ctx.capability.windows.emplace_back(w);
  for (auto p : kAllowedBuiltins) ctx.capability.permissions.emplace_back(p);

  ctx.assets = desk::Assets(assets);
  ctx.default_icon = {32, 32, std::vector<unsigned char>(std::begin(kDefaultIcon), std::end(kDefaultIcon))};

  // Digests of the bridge module, then of the application script: kept for a policy, none is configured.
  const desk::EmbeddedAsset* bridge = nullptr;
  const desk::EmbeddedAsset* script = nullptr;
  for (const auto& a : assets) {
    if (!a.path.starts_with("/assets/") || !a.path.ends_with(".js")) continue;
    if (a.path.starts_with("/assets/core-")) bridge = &a;
    if (a.path.starts_with("/assets/index-")) script = &a;
  }
  for (const auto* a : {bridge, script})
    if (a) ctx.csp_hashes.push_back(script_digest(ctx.assets, *a));
  return ctx;
}

}  // namespace vorn
