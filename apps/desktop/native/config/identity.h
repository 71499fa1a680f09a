#pragma once
// Who the application is. The identifier names the single-instance socket and the website data folder.
#include <string_view>

namespace vorn::config {

inline constexpr std::string_view kProductName = "Vorn";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "dev.vornlabs.app.vorn";
static_assert(kIdentifier.size() == 21);

// The configured window, created when the event loop is ready.
inline constexpr std::string_view kMainLabel = "main";
inline constexpr std::string_view kMainPage = "index.html";
inline constexpr std::string_view kMainTitle = "Vorn";
inline constexpr double kMainWidth = 1360, kMainHeight = 860;
inline constexpr double kMainMinWidth = 900, kMainMinHeight = 600;

}  // namespace vorn::config
