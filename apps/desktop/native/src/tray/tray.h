#pragma once
// The menu-bar icon: created by the setup hook, its menu and tooltip rebuilt on every refresh.
#include <optional>
#include <string>

#include "desk/app.h"
#include "desk/result.h"

namespace vorn {

inline constexpr const char* kTrayId = "vorn-tray";

// What the tray's menu and panel ask of the rest of the program, handed over by start-up as managed
// state: the tray knows neither the main window nor the terminals.
struct TrayActions {
  // Shows and focuses the main window; with a route, navigates it there.
  void (*show_main_window)(desk::AppHandle& app, const std::optional<std::string>& route) = nullptr;
  // Stops every terminal session.
  void (*stop_all_sessions)(desk::AppHandle& app) = nullptr;
};

// Setup hook, once TrayActions is managed: the icon with the empty-list menu and the tooltip "Vorn".
// An error ends start-up.
desk::Result<desk::Done> setup_tray(desk::AppHandle& app);

// Menu items: new, show, stopall, quit and open:<session id>.
void on_tray_menu_event(desk::AppHandle& app, const std::string& item_id);

}  // namespace vorn
