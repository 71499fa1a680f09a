#include "web/page_scripts.h"

namespace desk::detail {

namespace {

// kBridgeScript and kDialogScript: bridge.js and dialog.js beside this file, made into text by the build.
#include "page_script_texts.inc"

constexpr std::string_view kKeyPlaceholder = "@KEY@";
static_assert(kBridgeScript.find(kKeyPlaceholder) != std::string_view::npos, "bridge.js holds no key placeholder");

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script(kBridgeScript);
  script.replace(script.find(kKeyPlaceholder), kKeyPlaceholder.size(), key);
  return script;
}

std::string_view dialog_script() { return kDialogScript; }

std::string_view rendering_script(bool composited) {
  return composited ? R"JS(Object.defineProperty(window, "__DESK_COMPOSITED__", { value: true });)JS"
                    : R"JS(Object.defineProperty(window, "__DESK_COMPOSITED__", { value: false });)JS";
}

}  // namespace desk::detail
