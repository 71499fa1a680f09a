#pragma once
// The tray panel window under the icon: where it goes, and showing and hiding it.
#include <optional>
#include <string>

#include "desk/app.h"
#include "desk/tray.h"
#include "desk/window.h"

namespace vorn {

inline constexpr const char* kPanelLabel = "tray-panel";
inline constexpr double kPanelWidth = 320;
inline constexpr double kPanelHeight = 460;

desk::WindowOptions panel_window_options();

// Where the panel goes for an icon rectangle (physical pixels): centred under the icon, 6 points
// below it, kept 8 points inside the primary monitor. Logical points.
desk::Position panel_position(const desk::Rect& icon, double scale, const std::optional<desk::Monitor>& primary);

inline constexpr const char* kTrayOpenScript = "window.dispatchEvent(new CustomEvent('vorn:tray-open'))";

// Icon events: a left-button release toggles the panel.
void on_tray_click(desk::Tray& tray, const desk::TrayIconEvent& event);
// The panel's own event handler: losing focus hides it.
void hide_panel_on_blur(desk::AppHandle& app, const desk::WindowEvent& event);
// Hides the panel if it exists.
void hide_panel(desk::AppHandle& app);

}  // namespace vorn
