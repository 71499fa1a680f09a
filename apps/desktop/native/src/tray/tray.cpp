/*
 * Creates the tray icon and routes its menu clicks to the TrayActions that start-up manages, read
 * through app.state, so they must be in place before setup runs. The icon starts with the menu
 * built from an empty list. Left clicks go to the panel code.
 */
#include "tray/tray.h"

#include "desk/tray.h"
#include "tray/glyph.h"
#include "tray/menu.h"
#include "tray/panel.h"

namespace vorn {

desk::Result<desk::Done> setup_tray(desk::AppHandle& app) {
  desk::TrayOptions options;
  options.id = kTrayId;
  options.menu = build_tray_menu({});
  // A glyph that fails to decode falls back to the application's default icon; an empty default
  // icon fails the setup.
  if (auto glyph = desk::decode_png(tray_glyph_png())) {
    options.icon = std::move(*glyph);
  } else {
    const desk::Icon& fallback = app.context().default_icon;
    if (fallback.width <= 0 || fallback.height <= 0) return desk::Error{"bundled icon"};
    options.icon = fallback;
  }
  options.icon_as_template = true;
  options.tooltip = "Vorn";
  // Left clicks go to on_tray_click, which toggles the panel, so the menu does not open on them.
  options.menu_on_left_click = false;
  options.on_menu_event = on_tray_menu_event;
  options.on_icon_event = on_tray_click;
  auto made = desk::Tray::create(app, std::move(options));
  if (!made) return desk::Error{made.error()};
  return desk::Done{};
}

void on_tray_menu_event(desk::AppHandle& app, const std::string& item_id) {
  constexpr std::string_view kOpen = "open:";
  const TrayActions& actions = app.state<TrayActions>();
  if (item_id == "new") {
    actions.show_main_window(app, "/");
  } else if (item_id == "show") {
    actions.show_main_window(app, std::nullopt);
  } else if (item_id == "stopall") {
    actions.stop_all_sessions(app);
  } else if (item_id == "quit") {
    // Sessions are stopped before exit, so quitting does not leave them running.
    actions.stop_all_sessions(app);
    app.exit(0);
  } else if (item_id.starts_with(kOpen)) {
    actions.show_main_window(app, "/session/" + item_id.substr(kOpen.size()));
  }
}

}  // namespace vorn
