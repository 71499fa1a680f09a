#pragma once
// The menu-bar icon: created by the setup hook, its menu and tooltip rebuilt on every refresh.
#include <string>

#include "desk/app.h"
#include "desk/result.h"

namespace vorn {

inline constexpr const char* kTrayId = "vorn-tray";

// Setup hook: the icon with the empty-list menu and the tooltip "Vorn". An error ends start-up.
desk::Result<desk::Done> setup_tray(desk::AppHandle& app);

// Menu items: new, show, stopall, quit and open:<session id>.
void on_tray_menu_event(desk::AppHandle& app, const std::string& item_id);

}  // namespace vorn
