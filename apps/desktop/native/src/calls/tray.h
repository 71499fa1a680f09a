#pragma once
// The tray's commands as the router runs them: each reads its own arguments and answers the call.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// `tray_refresh {sessions}`: replaces the menu and the tooltip.
void tray_refresh_call(desk::AppHandle& app, desk::Invoke& call);
// `tray_open {route?}`: hides the panel, then brings `main` forward.
void tray_open_call(desk::AppHandle& app, desk::Invoke& call);
// `tray_panel_close`: hides the panel if it exists.
void tray_panel_close_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
