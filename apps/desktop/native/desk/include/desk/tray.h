#pragma once
// The menu-bar icon: a StatusNotifierItem on the session bus with its menu exported over dbusmenu.
// Trays live in the application's tray store for the life of the process. Without a session bus a
// tray has no icon; it shows again when a bus that went away comes back.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desk/app.h"
#include "desk/menu.h"
#include "desk/result.h"
#include "desk/window.h"

namespace desk {

namespace detail {
class StatusNotifierItem;
}

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct Rect {
  Position position;  // physical pixels
  Size size;
};

struct TrayIconEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  MouseButtonState state = MouseButtonState::Up;
  Position position;  // the pointer, physical pixels
  Rect rect;          // the icon; hosts that report only a point give a rectangle of size 0 there
};

class Tray;
using TrayMenuEventHandler = void (*)(AppHandle& app, const std::string& item_id);
using TrayIconEventHandler = void (*)(Tray& tray, const TrayIconEvent& event);

struct TrayOptions {
  std::string id;
  Icon icon;
  bool icon_as_template = false;  // a black glyph, recoloured for the panel
  std::string tooltip;
  Menu menu;
  bool menu_on_left_click = true;
  TrayMenuEventHandler on_menu_event = nullptr;
  TrayIconEventHandler on_icon_event = nullptr;
};

class Tray {
 public:
  // Exports the icon and keeps it in the tray store; without a session bus, only keeps it (and logs
  // why). Main thread only.
  static Result<std::shared_ptr<Tray>> create(AppHandle& app, TrayOptions options);

  Tray(AppHandle& app, TrayOptions options);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  const std::string& id() const { return options_.id; }
  AppHandle& app() const { return app_; }

  // Replaces the whole menu; item ids are reported as given. A menu equal to the one shown changes
  // nothing, so a panel's item ids stay valid. Main thread only.
  void set_menu(Menu menu);
  void set_tooltip(std::string text);
  void set_icon(Icon icon, bool as_template);

  // True while a StatusNotifierWatcher has accepted the icon, i.e. some panel can show it.
  bool registered() const;

 private:
  Result<Done> start(int sequence);
  // Exports the icon on `bus`, or drops it when the bus is gone (null).
  Result<Done> attach(void* bus);

  AppHandle& app_;
  TrayOptions options_;
  int sequence_ = 0;
  int bus_subscription_ = -1;
  std::unique_ptr<detail::StatusNotifierItem> item_;
};

// The tray with this id from the application's tray store, or null.
std::shared_ptr<Tray> tray_by_id(AppHandle& app, std::string_view id);

// Whether any tray of the application is shown by a panel; without one, windows are the only way back.
bool any_tray_registered(AppHandle& app);

// Decodes a PNG into 8-bit RGBA rows; std::nullopt when it is not a readable PNG.
std::optional<Icon> decode_png(std::span<const unsigned char> png);

}  // namespace desk
