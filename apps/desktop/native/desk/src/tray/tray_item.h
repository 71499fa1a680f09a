/*
 * Declares the tray item that create() builds through the Passkey-guarded constructor and then
 * exports on a D-Bus connection together with its menu. The static on_* functions have GDBus, GIO
 * and dbusmenu callback signatures and receive the object as their last pointer, so the object
 * must outlive every registration held in object_id_, watch_id_ and the menu server. Callers
 * change the shown menu, tooltip or icon through the setters, and registered() reads an atomic
 * flag.
 */
#pragma once
// The StatusNotifierItem export on the process's session bus, with its dbusmenu server.
#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "desk/app.h"
#include "desk/glib_ptr.h"
#include "desk/menu.h"
#include "desk/result.h"

// Opaque forward declarations: the header uses the dbusmenu types only through pointers, so it
// needs none of that library's headers.
typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace desk::detail {

// Object paths where the item and its menu are exported, and the well-known bus name watched for
// StatusNotifierWatcher owners.
inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kMenuPath = "/MenuBar";
inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

struct TrayItemProperties {
  std::string id;
  std::string title;
  std::string tooltip;
  Icon icon;  // as shown: already recoloured when it is a template
  bool item_is_menu = false;
};

struct TrayItemCallbacks {
  std::function<void(int x, int y)> activate;
  std::function<void(int x, int y)> secondary_activate;
  std::function<void(int x, int y)> context_menu;
  std::function<void(const std::string& item_id)> menu_item;
};

class StatusNotifierItem {
  // Only members of the class can make a Passkey, because its explicit default constructor is
  // private. The public constructor below is therefore unusable from outside, while
  // std::make_unique can still call it.
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Owns org.kde.StatusNotifierItem-<pid>-<sequence> on `bus`, exports the item and its menu, and
  // registers with every StatusNotifierWatcher that appears there. Main thread only.
  static Result<std::unique_ptr<StatusNotifierItem>> create(GDBusConnection* bus, int sequence,
                                                            TrayItemProperties properties, const Menu& menu,
                                                            TrayItemCallbacks callbacks);
  ~StatusNotifierItem();
  // Copying is deleted, and with it the implicit move, because one object owns the bus
  // registrations and the GLib handles below.
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void set_menu(const Menu& menu);
  void set_tooltip(std::string text);
  void set_icon(Icon icon);

  const std::string& bus_name() const { return bus_name_; }
  bool registered() const { return registered_.load(); }

  StatusNotifierItem(Passkey, TrayItemProperties properties, TrayItemCallbacks callbacks);

 private:
  Result<Done> export_on(GDBusConnection* connection, int sequence, const Menu& menu);
  void emit(const char* signal);
  void forget_menu(DbusmenuMenuitem* root);
  DbusmenuMenuitem* build_entry(const MenuItem& item);

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* iface,
                             const gchar* method, GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* iface,
                                   const gchar* property, GError** error, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar* name, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

  TrayItemProperties properties_;
  TrayItemCallbacks callbacks_;
  std::string bus_name_;
  GPtr<GDBusConnection> connection_;
  GPtr<GCancellable> cancellable_;
  GLibPtr<GDBusNodeInfo, g_dbus_node_info_unref> node_;
  // GDBus registration and watch ids are nonzero once made, so 0 here means there is nothing to
  // undo.
  guint object_id_ = 0;
  guint watch_id_ = 0;
  bool name_owned_ = false;
  GPtr<DbusmenuServer> server_;
  GPtr<DbusmenuMenuitem> root_;
  // The menu before the last replacement: an activation still being delivered may point into it.
  GPtr<DbusmenuMenuitem> retired_root_;
  // Atomic, so registered() can be read from any thread without a data race.
  std::atomic<bool> registered_{false};
};

}  // namespace desk::detail
