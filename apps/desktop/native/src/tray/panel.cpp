#include "tray/panel.h"

#include <algorithm>
#include <cmath>

#include "windows/appearance.h"

namespace vorn {

namespace {

constexpr double kHalfWidth = kPanelWidth / 2;
constexpr double kGap = 6;
constexpr double kMargin = 8;

// Keeps [v, v + extent] inside [lo, lo + span] with the margin; on a span too small for both margins,
// the near margin wins.
double clamp_into(double v, double extent, double lo, double span) {
  double low = lo + kMargin;
  double high = lo + span - extent - kMargin;
  return std::max(low, std::min(v, high));
}

}  // namespace

desk::WindowOptions panel_window_options() {
  desk::WindowOptions o;
  o.label = kPanelLabel;
  o.url = "index.html?panel=tray";
  o.title = "Vorn";
  o.size = {kPanelWidth, kPanelHeight};
  o.resizable = false;
  o.decorations = false;
  o.always_on_top = true;
  o.visible = false;
  o.focus = false;
  o.transparent = false;
  // The panel page's --panel in its light and dark palettes, shown until the page paints.
  o.background = desk::WindowBackground{"#fcfaf8", "#141519"};
  o.skip_taskbar = true;  // a drop-down under the icon, not a window of its own in the task list
  o.create = false;
  return o;
}

desk::Position panel_position(const desk::Rect& icon, double scale, const std::optional<desk::Monitor>& primary) {
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  double ix = icon.position.x / scale, iy = icon.position.y / scale;
  double iw = icon.size.width / scale, ih = icon.size.height / scale;
  desk::Position p{ix + iw / 2 - kHalfWidth, iy + ih + kGap};
  if (!primary) return p;
  double ms = primary->scale_factor > 0 ? primary->scale_factor : 1.0;
  double mx = primary->position.x / ms, my = primary->position.y / ms;
  double mw = primary->size.width / ms, mh = primary->size.height / ms;
  p.x = clamp_into(p.x, kPanelWidth, mx, mw);
  // A panel at the bottom of the screen: open above the icon instead of below the screen's edge.
  if (p.y + kPanelHeight > my + mh - kMargin) p.y = iy - kGap - kPanelHeight;
  p.y = clamp_into(p.y, kPanelHeight, my, mh);
  return p;
}

void on_tray_click(desk::Tray& tray, const desk::TrayIconEvent& event) {
  if (event.kind != desk::TrayEventKind::Click || event.button != desk::MouseButton::Left ||
      event.state != desk::MouseButtonState::Up)
    return;
  desk::AppHandle& app = tray.app();
  auto panel = app.window(kPanelLabel);
  if (!panel) {
    desk::WindowOptions options = panel_window_options();
    const auto* shown = app.try_state<WindowAppearance>();
    if (shown && options.background) options.background->appearance = shown->value;
    panel = app.create_window(options);
    if (!panel) return;  // the next click tries again
    panel->on_event([&app](desk::WindowEvent& e) { hide_panel_on_blur(app, e); });
  }
  if (panel->is_visible()) {
    panel->hide();
    return;
  }
  desk::Position at = panel_position(event.rect, panel->scale_factor(), app.primary_monitor());
  panel->set_size({kPanelWidth, kPanelHeight});
  panel->set_position(at);
  panel->show();
  panel->set_focus();
  panel->eval(kTrayOpenScript);
}

void hide_panel_on_blur(desk::AppHandle& app, const desk::WindowEvent& event) {
  if (event.kind() == desk::WindowEventKind::Blurred) hide_panel(app);
}

void hide_panel(desk::AppHandle& app) {
  if (auto panel = app.window(kPanelLabel)) panel->hide();
}

}  // namespace vorn
