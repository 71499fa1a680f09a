/*
 * Tray commands: refresh rebuilds the tray menu and tooltip from the page's session list, while
 * open and panel-close hide the panel before acting.
 */
#include "calls/tray.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "desk/tray.h"
#include "tray/menu.h"
#include "tray/panel.h"
#include "tray/records.h"
#include "tray/tray.h"

namespace vorn {

void tray_refresh_call(desk::AppHandle& app, desk::Invoke& call) {
  Args args(call);
  std::vector<TraySession> sessions;
  // A missing or unreadable sessions value is recorded on args, so the check below rejects the
  // call before the menu changes.
  if (const desk::Json* value = args.required("sessions", "a sequence")) {
    auto read = read_tray_sessions(*value);
    if (!read)
      args.fail("sessions", read.error());
    else
      sessions = std::move(*read);
  }
  if (args.reject_if_failed()) return;

  desk::Menu menu = build_tray_menu(sessions);
  // When no tray with kTrayId exists, the menu is built and dropped, but the call still answers
  // done.
  if (auto tray = desk::tray_by_id(app, kTrayId)) {
    tray->set_menu(std::move(menu));
    tray->set_tooltip(tray_tooltip(sessions));
  }
  answer(call, desk::Done{});
}

void tray_open_call(desk::AppHandle& app, desk::Invoke& call) {
  Args args(call);
  std::optional<std::string> route = args.optional_string("route");
  if (args.reject_if_failed()) return;
  hide_panel(app);
  app.state<TrayActions>().show_main_window(app, route);
  answer(call, desk::Done{});
}

void tray_panel_close_call(desk::AppHandle& app, desk::Invoke& call) {
  hide_panel(app);
  answer(call, desk::Done{});
}

}  // namespace vorn
