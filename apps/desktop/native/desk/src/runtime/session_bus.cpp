#include "runtime/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "desk/log.h"

namespace desk::detail {

namespace {

// An address no D-Bus library connects to, so none falls back on launching a bus.
constexpr const char* kNoBus = "disabled:";
// How often a bus that does not answer is tried again.
constexpr guint kRetrySeconds = 2;

// Whether connecting to `address` (";"-separated addresses) may start a bus: looking again and again
// for one of those would start one each time.
bool may_launch(std::string_view address) {
  while (!address.empty()) {
    size_t end = address.find(';');
    if (address.substr(0, end).starts_with("autolaunch:")) return true;
    if (end == std::string_view::npos) break;
    address.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string session_bus_address() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (given && *given && std::string_view(given) != kNoBus) return given;
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime_dir || !*runtime_dir) return {};
  std::string socket = std::string(runtime_dir) + "/bus";
  struct stat st;
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  return "unix:path=" + socket;
}

std::shared_ptr<SessionBus> SessionBus::prepare() {
  auto bus = std::make_shared<SessionBus>();
  std::string address = session_bus_address();
  if (address.empty()) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    bus->why_none_ = "no DBUS_SESSION_BUS_ADDRESS and no $XDG_RUNTIME_DIR/bus";
  } else {
    // Named from here on, the user's bus socket too: GLib, the menu server and every child then go to
    // this address alone, and never on to launching a bus while it does not answer.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    GError* raw = nullptr;
    GPtr<GDBusConnection> shared(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (bus->take(std::move(shared))) return bus;
    bus->why_none_ = error ? error->message : "the session bus is closed";
    // A bus started after us at that address brings the icon, as one that comes back does.
    bus->look_again();
  }
  // The accessibility bridge would otherwise ask a bus that is not there, or launch one.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  return bus;
}

SessionBus::~SessionBus() {
  if (retry_source_) g_source_remove(retry_source_);
  if (connection_ && closed_handler_) g_signal_handler_disconnect(connection_.get(), closed_handler_);
}

bool SessionBus::take(GPtr<GDBusConnection> bus) {
  if (!bus || g_dbus_connection_is_closed(bus.get())) return false;
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  closed_handler_ = g_signal_connect(bus.get(), "closed", G_CALLBACK(on_closed), this);
  connection_ = std::move(bus);
  why_none_.clear();
  return true;
}

void SessionBus::on_closed(GDBusConnection*, gboolean, GError*, gpointer self) {
  static_cast<SessionBus*>(self)->lost();
}

void SessionBus::lost() {
  logger("desk::bus")->warn("the session bus went away: running without the tray icon until it comes back");
  g_signal_handler_disconnect(connection_.get(), closed_handler_);
  closed_handler_ = 0;
  why_none_ = "the session bus went away";
  // Every holder lets the closed connection go, so that GLib makes a new one for the next bus.
  auto closed = std::move(connection_);
  std::vector<Listener> told;
  for (auto& [id, listener] : listeners_) told.push_back(listener);
  for (auto& listener : told) listener(nullptr);
  closed.reset();
  look_again();
}

void SessionBus::look_again() {
  if (retry_source_ || may_launch(session_bus_address())) return;
  retry_source_ = g_timeout_add_seconds(kRetrySeconds, &SessionBus::retry, this);
}

gboolean SessionBus::retry(gpointer data) {
  auto* self = static_cast<SessionBus*>(data);
  if (session_bus_address().empty()) return G_SOURCE_CONTINUE;
  GPtr<GDBusConnection> shared(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!self->take(std::move(shared))) return G_SOURCE_CONTINUE;
  self->retry_source_ = 0;
  logger("desk::bus")->info("the session bus answers");
  std::vector<Listener> told;
  for (auto& [id, listener] : self->listeners_) told.push_back(listener);
  for (auto& listener : told) listener(self->connection_.get());
  return G_SOURCE_REMOVE;
}

int SessionBus::subscribe(Listener listener) {
  listeners_.emplace(next_id_, std::move(listener));
  return next_id_++;
}

void SessionBus::unsubscribe(int id) { listeners_.erase(id); }

}  // namespace desk::detail
