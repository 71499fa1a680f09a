#pragma once
// The D-Bus session bus, which only the tray needs: found without ever starting one, never allowed to
// end the process when it goes away, and taken up when it answers later at the address it had at start.
#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "desk/glib_ptr.h"

namespace desk::detail {

// DBUS_SESSION_BUS_ADDRESS, else the user's bus socket ($XDG_RUNTIME_DIR/bus) when there is one;
// empty when neither names a bus.
std::string session_bus_address();

// GLib's shared connection to the session bus, kept with its exit-on-close turned off (held here, or
// the next user would get a new shared connection that exits with the bus). Managed state of the
// application; main thread only.
class SessionBus {
 public:
  // Run once, before GTK starts. Without a bus, keeps GLib and the accessibility bridge, here and in
  // every child, from launching one of their own that would outlive us.
  static std::shared_ptr<SessionBus> prepare();

  SessionBus() = default;
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Null while there is no bus.
  GDBusConnection* connection() const { return connection_.get(); }
  // Why there is none, for the log.
  const std::string& why_none() const { return why_none_; }

  using Listener = std::function<void(GDBusConnection* bus)>;
  // Called each time the bus goes (null) or comes back.
  int subscribe(Listener listener);
  void unsubscribe(int id);

 private:
  bool take(GPtr<GDBusConnection> bus);
  void lost();
  // Tries the address again every few seconds until it answers.
  void look_again();
  static void on_closed(GDBusConnection*, gboolean, GError*, gpointer self);
  static gboolean retry(gpointer self);

  GPtr<GDBusConnection> connection_;
  gulong closed_handler_ = 0;
  guint retry_source_ = 0;
  std::string why_none_;
  std::map<int, Listener> listeners_;
  int next_id_ = 0;
};

}  // namespace desk::detail
