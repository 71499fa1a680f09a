#pragma once
// Bringing the main window forward, on a route of the page.
#include <optional>
#include <string>

#include "desk/app.h"

namespace vorn {

// "window.dispatchEvent(new CustomEvent('vorn:navigate',{detail:<route as a JSON string>}))"
std::string navigate_script(const std::string& route);

// Shows, unminimises and focuses `main`; with a route, navigates it there.
void show_main_window(desk::AppHandle& app, const std::optional<std::string>& route);

}  // namespace vorn
