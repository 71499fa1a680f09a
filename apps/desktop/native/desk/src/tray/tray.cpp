/*
 * Creates tray icons and keeps each one alive in a TrayStore held as the app's managed state.
 * Tray::create numbers a tray from the store's counter, starts it, and only on success stores it
 * where tray_by_id and any_tray_registered can find it. start subscribes to the session bus so
 * that each new connection re-attaches; attach replaces the StatusNotifierItem and routes its
 * D-Bus callbacks to the handlers in the options. The setters keep options_ current, so a later
 * attach rebuilds the item with the latest menu, tooltip and icon.
 */
#include "desk/tray.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "desk/log.h"
#include "runtime/session_bus.h"
#include "tray/tray_image.h"
#include "tray/tray_item.h"

namespace desk {

namespace detail {
// Keeps every tray alive for the life of the process; managed state, found through the AppHandle.
struct TrayStore {
  std::mutex mutex;
  std::vector<std::shared_ptr<Tray>> trays;
  // Counts every tray that was started, failed ones included; its value becomes each tray's
  // sequence, which in turn goes into its bus name.
  int created = 0;
};
}  // namespace detail

namespace {

// Returns the store, registering an empty one the first time a tray is made.
detail::TrayStore& store(AppHandle& app) {
  if (auto* s = app.try_state<detail::TrayStore>()) return *s;
  app.manage(std::make_shared<detail::TrayStore>());
  return app.state<detail::TrayStore>();
}

Icon shown_icon(const Icon& icon, bool as_template) { return as_template ? detail::recolour_template(icon) : icon; }

}  // namespace

Tray::Tray(AppHandle& app, TrayOptions options) : app_(app), options_(std::move(options)) {}

Tray::~Tray() {
  // Unsubscribes only when start recorded a subscription, which keeps the callback capturing this
  // from running after the tray is gone.
  if (auto* bus = app_.try_state<detail::SessionBus>(); bus && bus_subscription_ >= 0)
    bus->unsubscribe(bus_subscription_);
}

Result<std::shared_ptr<Tray>> Tray::create(AppHandle& app, TrayOptions options) {
  detail::TrayStore& trays = store(app);
  auto tray = std::make_shared<Tray>(app, std::move(options));
  // The counter is read and bumped under the lock, so concurrent creates get distinct numbers (0,
  // 1, ...), and a number is never reused even when start fails.
  int sequence = 0;
  {
    std::lock_guard lock(trays.mutex);
    sequence = trays.created++;
  }
  // A tray that fails to start is never stored; it is destroyed on return, and its destructor
  // drops the subscription start may have made.
  if (auto started = tray->start(sequence); !started) return Error{started.error()};
  std::lock_guard lock(trays.mutex);
  trays.trays.push_back(tray);
  return tray;
}

Result<Done> Tray::start(int sequence) {
  sequence_ = sequence;
  auto* bus = app_.try_state<detail::SessionBus>();
  if (bus)
    bus_subscription_ = bus->subscribe([this](GDBusConnection* connection) {
      if (auto attached = attach(connection); !attached)
        logger("desk::tray")->warn("the tray icon cannot come back: {}", attached.error());
    });
  // A missing bus or connection is not an error: create still succeeds, and if a bus exists, a
  // later connection reaches attach through the subscription.
  if (!bus || !bus->connection()) {
    logger("desk::tray")
        ->warn("no session bus ({}): running without the tray icon",
               bus ? bus->why_none() : std::string("none prepared"));
    return Done{};
  }
  return attach(bus->connection());
}

Result<Done> Tray::attach(void* bus) {
  // The old item goes first, so it unexports before a new one registers on the same object path; a
  // null bus, meaning the connection is lost, leaves no item.
  item_.reset();
  if (!bus) return Done{};
  detail::TrayItemProperties properties;
  properties.id = options_.id;
  properties.title = app_.context().config.product_name;
  properties.tooltip = options_.tooltip;
  // options_ keeps the icon as given; recolouring happens here, on every attach and every
  // set_icon.
  properties.icon = shown_icon(options_.icon, options_.icon_as_template);
  properties.item_is_menu = options_.menu_on_left_click;

  // The item lives inside this tray, so the callbacks never outlive it.
  auto icon_event = [this](MouseButton button, int x, int y) {
    if (!options_.on_icon_event) return;
    TrayIconEvent event;
    event.kind = TrayEventKind::Click;
    event.button = button;
    // The D-Bus methods carry only a position, so every event is reported as a button release at a
    // point, with a zero-size rect.
    event.state = MouseButtonState::Up;
    event.position = {double(x), double(y)};
    event.rect = {{double(x), double(y)}, {0, 0}};
    options_.on_icon_event(*this, event);
  };
  detail::TrayItemCallbacks callbacks;
  callbacks.activate = [icon_event](int x, int y) { icon_event(MouseButton::Left, x, y); };
  // SecondaryActivate is reported as the middle button and ContextMenu as the right button.
  callbacks.secondary_activate = [icon_event](int x, int y) { icon_event(MouseButton::Middle, x, y); };
  callbacks.context_menu = [icon_event](int x, int y) { icon_event(MouseButton::Right, x, y); };
  callbacks.menu_item = [this](const std::string& item_id) {
    if (options_.on_menu_event) options_.on_menu_event(app_, item_id);
  };

  auto made = detail::StatusNotifierItem::create(static_cast<GDBusConnection*>(bus), sequence_, std::move(properties),
                                                 options_.menu, std::move(callbacks));
  if (!made) return Error{made.error()};
  // On failure item_ stays empty after the reset above, so registered() reports false.
  item_ = std::move(*made);
  return Done{};
}

void Tray::set_menu(Menu menu) {
  // Rebuilding renumbers every entry: a panel would reload the layout, and a click on an entry it
  // read a moment before would name an id that no longer exists.
  if (menu == options_.menu) return;
  if (item_) item_->set_menu(menu);
  options_.menu = std::move(menu);
}

void Tray::set_tooltip(std::string text) {
  // An unchanged tooltip skips the NewToolTip signal.
  if (text == options_.tooltip) return;
  options_.tooltip = text;
  if (item_) item_->set_tooltip(std::move(text));
}

void Tray::set_icon(Icon icon, bool as_template) {
  // Unlike the other setters, this one has no equality check, so every call emits NewIcon while an
  // item exists.
  if (item_) item_->set_icon(shown_icon(icon, as_template));
  options_.icon = std::move(icon);
  options_.icon_as_template = as_template;
}

// False both while no item exists and until the watcher has accepted the registration.
bool Tray::registered() const { return item_ && item_->registered(); }

std::shared_ptr<Tray> tray_by_id(AppHandle& app, std::string_view id) {
  auto* trays = app.try_state<detail::TrayStore>();
  if (!trays) return nullptr;
  std::lock_guard lock(trays->mutex);
  // Linear search under the store's lock; if two trays share an id, the one created first is
  // found.
  auto it = std::find_if(trays->trays.begin(), trays->trays.end(), [&](const auto& t) { return t->id() == id; });
  return it == trays->trays.end() ? nullptr : *it;
}

bool any_tray_registered(AppHandle& app) {
  auto* trays = app.try_state<detail::TrayStore>();
  if (!trays) return false;
  std::lock_guard lock(trays->mutex);
  return std::any_of(trays->trays.begin(), trays->trays.end(), [](const auto& t) { return t->registered(); });
}

}  // namespace desk
