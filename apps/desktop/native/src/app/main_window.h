#pragma once
// The main window: bringing it forward on a route, and telling its page of a close.
#include <optional>
#include <string>
#include <string_view>

#include "desk/app.h"

namespace vorn {

// "window.dispatchEvent(new CustomEvent('vorn:navigate',{detail:<route as a JSON string>}))"
std::string navigate_script(const std::string& route);

// Tells the main window's page that a close hid the window; the page holds the preference that
// decides whether the agents stop with it.
inline constexpr std::string_view kWindowCloseScript = "window.dispatchEvent(new CustomEvent('vorn:window-close'))";

// Shows, unminimises and focuses `main`; with a route, navigates it there.
void show_main_window(desk::AppHandle& app, const std::optional<std::string>& route);

}  // namespace vorn
