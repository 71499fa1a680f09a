/*
 * Exports one tray icon on D-Bus as an org.kde.StatusNotifierItem with a dbusmenu menu. export_on
 * registers the object, claims a per-process bus name, starts the menu server and watches for the
 * watcher; each time a watcher appears, the item registers with it, and registered_ records the
 * result. Property reads are answered live from properties_, so set_tooltip and set_icon only
 * store the value and emit a change signal. Menu entries carry their id as object data and report
 * clicks through on_item_activated. The destructor cancels pending calls, unregisters the object,
 * releases the name and disconnects the entry handlers.
 */
#include "tray/tray_item.h"

#include <gdk/gdk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "tray/tray_image.h"

namespace desk::detail {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kIdKey = "desk-item-id";

// Every property is read-only; Scroll is declared, but on_method_call runs no handler for it.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Builds an empty array when there is no icon or it has a zero size, and otherwise a single
// (width, height, bytes) entry.
GVariant* pixmaps(const Icon* icon) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (icon && icon->width > 0 && icon->height > 0) {
    std::vector<unsigned char> argb = argb_network_order(*icon);
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", icon->width, icon->height, bytes);
  }
  return g_variant_builder_end(&builder);
}

// dbusmenu labels treat "_" as a mnemonic marker; a doubled one shows as itself.
std::string escape_mnemonics(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

// The key as a GDK key name, which is what dbusmenu hosts read.
std::string key_name(const std::string& key) {
  // The parser accepts any case, so the key is lowercased before lookup, and each name maps to its
  // GDK spelling ("pageup" to "Page_Up").
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> named = {{
      {"space", "space"},         {"tab", "Tab"},       {"enter", "Return"},
      {"return", "Return"},       {"escape", "Escape"}, {"esc", "Escape"},
      {"backspace", "BackSpace"}, {"delete", "Delete"}, {"insert", "Insert"},
      {"home", "Home"},           {"end", "End"},       {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},  {"up", "Up"},         {"down", "Down"},
      {"left", "Left"},           {"right", "Right"},   {"plus", "plus"},
      {"minus", "minus"},
  }};
  if (key.size() == 1) {
    unsigned char c = static_cast<unsigned char>(key[0]);
    // Letters and digits become lowercase, so "Q" becomes "q"; other printable characters take
    // their keysym name, or stay as they are when GDK has none.
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    const char* name = gdk_keyval_name(gdk_unicode_to_keyval(c));
    return name ? name : key;
  }
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto [from, to] : named)
    if (lower == from) return std::string(to);
  // Relies on the parser: any remaining key is F1..F24, so "f5" becomes "F5".
  return "F" + key.substr(1);  // F1..F24, the only other keys the parser accepts
}

// Builds exactly one chord: an outer array holding one inner array of modifiers followed by the
// key. Modifiers always appear in the order control, alt, shift, super, so "Shift+Ctrl+Q" gives
// [[CONTROL, SHIFT, "q"]].
GVariant* shortcut(const Accelerator& acc) {
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  if (acc.control) g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_CONTROL);
  if (acc.alt) g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_ALT);
  if (acc.shift) g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_SHIFT);
  if (acc.super) g_variant_builder_add(&keys, "s", DBUSMENU_MENUITEM_SHORTCUT_SUPER);
  g_variant_builder_add(&keys, "s", key_name(acc.key).c_str());
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&all, g_variant_builder_end(&keys));
  return g_variant_builder_end(&all);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(Passkey, TrayItemProperties properties, TrayItemCallbacks callbacks)
    : properties_(std::move(properties)), callbacks_(std::move(callbacks)), cancellable_(g_cancellable_new()) {}

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(GDBusConnection* bus, int sequence,
                                                                       TrayItemProperties properties, const Menu& menu,
                                                                       TrayItemCallbacks callbacks) {
  // The Passkey keeps construction confined to create, where a failed export discards the item;
  // its destructor then undoes whatever was already registered.
  auto item = std::make_unique<StatusNotifierItem>(Passkey(), std::move(properties), std::move(callbacks));
  if (auto exported = item->export_on(bus, sequence, menu); !exported) return Error{exported.error()};
  return item;
}

Result<Done> StatusNotifierItem::export_on(GDBusConnection* connection, int sequence, const Menu& menu) {
  connection_.reset(G_DBUS_CONNECTION(g_object_ref(connection)));
  // The name joins the pid and the tray's sequence, so pid 4242 with sequence 1 gives
  // "org.kde.StatusNotifierItem-4242-1", distinct for each tray in the process.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(sequence);

  GError* raw = nullptr;
  node_.reset(g_dbus_node_info_new_for_xml(kIntrospection, &raw));
  if (!node_) std::abort();  // the fixed introspection text always parses

  // The vtable is shared by all items; this is passed as user data and recovered in each callback.
  static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
  object_id_ =
      g_dbus_connection_register_object(connection, kItemPath, node_->interfaces[0], &vtable, this, nullptr, &raw);
  if (object_id_ == 0) {
    GErrorPtr error(raw);
    return Error{std::string("cannot export the tray icon: ") + error->message};
  }

  // A blocking RequestName with do-not-queue: any reply other than primary owner, including
  // already being owner, counts as a failure.
  GVariantPtr reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", bus_name_.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  if (!reply) {
    GErrorPtr error(raw);
    return Error{"cannot own " + bus_name_ + ": " + error->message};
  }
  guint32 result = 0;
  g_variant_get(reply.get(), "(u)", &result);
  if (result != 1 /* primary owner */) return Error{"cannot own " + bus_name_ + ": name taken"};
  // Set only now, so the destructor releases a name only when this item owns it.
  name_owned_ = true;

  // The server must exist before set_menu, which hands the new root to server_.
  server_.reset(dbusmenu_server_new(kMenuPath));
  set_menu(menu);

  // Watching starts after the name is owned, so the name sent in each registration is reachable;
  // on_watcher_appeared runs for a watcher present now and for any that comes later, such as after
  // a panel restart.
  watch_id_ = g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             on_watcher_appeared, on_watcher_vanished, this, nullptr);
  return Done{};
}

StatusNotifierItem::~StatusNotifierItem() {
  // Cancels first, so a pending registration reply sees a cancelled error and never touches the
  // freed item.
  g_cancellable_cancel(cancellable_.get());
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (object_id_) g_dbus_connection_unregister_object(connection_.get(), object_id_);
  if (name_owned_) {
    // Fire-and-forget ReleaseName: no callback refers to the item.
    g_dbus_connection_call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, nullptr, nullptr);
  }
  // Both roots may still be reachable through the server, so their handlers, which point at this
  // item, are disconnected.
  forget_menu(root_.get());
  forget_menu(retired_root_.get());
}

void StatusNotifierItem::forget_menu(DbusmenuMenuitem* root) {
  if (!root) return;
  dbusmenu_menuitem_foreach(
      root, [](DbusmenuMenuitem* mi, gpointer self) { g_signal_handlers_disconnect_by_data(mi, self); }, this);
}

DbusmenuMenuitem* StatusNotifierItem::build_entry(const MenuItem& item) {
  DbusmenuMenuitem* mi = dbusmenu_menuitem_new();
  // Separators get no label, id or handler.
  if (item.kind == MenuItem::Kind::Separator) {
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    return mi;
  }
  dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_LABEL, escape_mnemonics(item.text).c_str());
  dbusmenu_menuitem_property_set_bool(mi, DBUSMENU_MENUITEM_PROP_ENABLED, item.enabled);
  // Submenu rows get no id or activate handler; only leaf items report clicks.
  if (item.kind == MenuItem::Kind::Submenu) {
    dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY, DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
    for (const MenuItem& child : item.items) {
      GPtr<DbusmenuMenuitem> c(build_entry(child));
      dbusmenu_menuitem_child_append(mi, c.get());
    }
    return mi;
  }
  if (item.accelerator)
    dbusmenu_menuitem_property_set_variant(mi, DBUSMENU_MENUITEM_PROP_SHORTCUT, shortcut(*item.accelerator));
  // The id is stored as a copy that is freed together with the entry.
  g_object_set_data_full(G_OBJECT(mi), kIdKey, g_strdup(item.id.c_str()), g_free);
  g_signal_connect(mi, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), this);
  return mi;
}

// The new tree is swapped in, and the tree it replaces is kept as retired_root_ with its handlers
// still connected, so a click on a layout a panel just read still resolves its id. The tree before
// that one is disconnected.
void StatusNotifierItem::set_menu(const Menu& menu) {
  GPtr<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
  for (const MenuItem& item : menu.items) {
    GPtr<DbusmenuMenuitem> entry(build_entry(item));
    dbusmenu_menuitem_child_append(root.get(), entry.get());
  }
  dbusmenu_server_set_root(server_.get(), root.get());
  forget_menu(retired_root_.get());
  retired_root_ = std::move(root_);
  root_ = std::move(root);
}

void StatusNotifierItem::set_tooltip(std::string text) {
  properties_.tooltip = std::move(text);
  emit("NewToolTip");
}

void StatusNotifierItem::set_icon(Icon icon) {
  properties_.icon = std::move(icon);
  emit("NewIcon");
}

// A null destination broadcasts the signal, which carries no arguments.
void StatusNotifierItem::emit(const char* signal) {
  g_dbus_connection_emit_signal(connection_.get(), nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                        GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  std::string name = method;
  gint x = 0, y = 0;
  // Scroll carries (is) rather than two ints, so its parameters are not unpacked.
  if (name != "Scroll") g_variant_get(params, "(ii)", &x, &y);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Handlers run after the reply, so a slow one (building a window) does not hold the panel's call.
  const std::function<void(int, int)>* handler = nullptr;
  // Scroll and any other method leave handler null, so only the reply is sent.
  if (name == "Activate") handler = &item->callbacks_.activate;
  if (name == "SecondaryActivate") handler = &item->callbacks_.secondary_activate;
  if (name == "ContextMenu") handler = &item->callbacks_.context_menu;
  if (handler && *handler) (*handler)(x, y);
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* property, GError** error, gpointer self) {
  const auto& p = static_cast<StatusNotifierItem*>(self)->properties_;
  std::string name = property;
  // Category, Status and WindowId are fixed values.
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(p.id.c_str());
  if (name == "Title") return g_variant_new_string(p.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmaps(&p.icon);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmaps(nullptr);
  // Fields in order: icon name, pixmaps, title, description; the tooltip text is sent as the
  // title.
  if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", pixmaps(nullptr), p.tooltip.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(p.item_is_menu);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  if (name == "IconName" || name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName")
    return g_variant_new_string("");
  // Any property not named above gets an UnknownProperty error.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection* connection, const gchar*, const gchar* owner,
                                             gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Reset before the call, so registered() stays false until this watcher answers.
  item->registered_ = false;
  // Asynchronous and cancellable, so the destructor can stop a pending call before the item is
  // freed.
  g_dbus_connection_call(connection, owner, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", item->bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         item->cancellable_.get(), on_registered, item);
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->registered_ = false;
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  GErrorPtr error(raw);
  // A cancelled call means the item is already gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  // Any reply means success; any error other than cancellation leaves the item unregistered.
  static_cast<StatusNotifierItem*>(self)->registered_ = reply != nullptr;
}

void StatusNotifierItem::on_item_activated(DbusmenuMenuitem* mi, guint, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), kIdKey));
  if (!id || !item->callbacks_.menu_item) return;
  std::string copy = id;  // the handler may replace the menu
  item->callbacks_.menu_item(copy);
}

}  // namespace desk::detail
