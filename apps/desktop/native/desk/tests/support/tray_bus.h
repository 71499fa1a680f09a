#pragma once
// A private D-Bus session bus for the tray tests, with a stand-in StatusNotifierWatcher and a helper
// that calls methods asynchronously while the main context runs (the item answers on that context).
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scoped_env.h"

namespace tray_test {

// Runs the default main context until pred holds or the time is up.
// The limit guards a hang only; a loaded machine may take many times the idle time.
inline bool spin_until(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void spin_for(std::chrono::milliseconds span) {
  spin_until([] { return false; }, span);
}

// A dbus-daemon of a test's own, made the process's session bus while it lives: it ends with the test, and
// the variable pointing at it is put back, so the next test in the same process starts with no bus of ours.
class PrivateBus {
 public:
  PrivateBus() {
    // No --fork: the daemon stays our child and ends with this process even after a crash.
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), die_with_parent,
                                  nullptr, &pid_, nullptr, &out, nullptr, nullptr))
      std::abort();
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address_ += c;
    close(out);
    if (address_.empty()) std::abort();
    env_.set("DBUS_SESSION_BUS_ADDRESS", address_);
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session_) std::abort();
    // The daemon is stopped at the end; that must not end the test process.
    g_dbus_connection_set_exit_on_close(session_, FALSE);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

  // A separate connection, standing for the panel (watcher and host).
  GDBusConnection* open_client() const {
    GDBusConnection* c =
        g_dbus_connection_new_for_address_sync(address_.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (!c) std::abort();
    g_dbus_connection_set_exit_on_close(c, FALSE);
    return c;
  }

  // The session bus connection is a process-wide singleton held only weakly: once the last reference is
  // gone, the next test's first use connects to that test's own daemon. Calls still queued on the main
  // context hold references, so let them finish before the daemon goes.
  ~PrivateBus() {
    gpointer alive = session_;
    g_object_add_weak_pointer(G_OBJECT(session_), &alive);
    g_object_unref(session_);
    bool released = spin_until([&] { return alive == nullptr; });
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (!released && !spin_until([&] { return alive == nullptr; })) {
      std::fprintf(stderr, "the session bus connection outlived its test\n");
      std::abort();
    }
  }

  // Helpers started for a test end with the test process, however it ends.
  static void die_with_parent(gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }

 private:
  desk_test::ScopedEnv env_;
  std::string address_;
  GPid pid_ = 0;
  GDBusConnection* session_ = nullptr;
};

struct Reply {
  GVariant* value = nullptr;  // owned
  std::string error;
  bool done = false;
  ~Reply() {
    if (value) g_variant_unref(value);
  }
};

inline void call(GDBusConnection* c, const std::string& dest, const char* path, const char* iface, const char* method,
                 GVariant* args, Reply& reply) {
  g_dbus_connection_call(
      c, dest.c_str(), path, iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<Reply*>(data);
        GError* err = nullptr;
        r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &err);
        if (err) {
          r->error = err->message;
          g_error_free(err);
        }
        r->done = true;
      },
      &reply);
  // The callback refers to `reply`: wait for it even past the limit, reporting the overrun.
  if (!spin_until([&] { return reply.done; })) {
    reply.error = "no answer in time";
    spin_until([&] { return reply.done; }, std::chrono::minutes(5));
  }
}

// Owns org.kde.StatusNotifierWatcher on its own connection and records the registrations.
class TestWatcher {
 public:
  explicit TestWatcher(const PrivateBus& bus) : TestWatcher(bus.open_client()) {}
  // On a client connection of the caller's, which the watcher then owns.
  explicit TestWatcher(GDBusConnection* client) : conn_(client) {
    static const char* xml =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "</interface></node>";
    node_ = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* inv, gpointer self) {
          const gchar* service = nullptr;
          g_variant_get(params, "(&s)", &service);
          static_cast<TestWatcher*>(self)->registered.emplace_back(service);
          g_dbus_method_invocation_return_value(inv, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(conn_, "/StatusNotifierWatcher", node_->interfaces[0], &vtable, this,
                                                nullptr, nullptr);
    Reply r;
    call(conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), r);
    if (!r.value) std::abort();
  }
  ~TestWatcher() {
    g_dbus_connection_unregister_object(conn_, object_);
    g_dbus_connection_close_sync(conn_, nullptr, nullptr);
    g_object_unref(conn_);
    g_dbus_node_info_unref(node_);
  }
  GDBusConnection* connection() const { return conn_; }

  std::vector<std::string> registered;

 private:
  GDBusConnection* conn_;
  GDBusNodeInfo* node_ = nullptr;
  guint object_ = 0;
};

// One entry of a dbusmenu layout, as a panel reads it.
struct LayoutEntry {
  int id = 0;
  std::string type;  // "separator" or empty
  std::string label;
  bool enabled = true;
  std::string children_display;
  std::vector<std::vector<std::string>> shortcut;
  std::vector<LayoutEntry> children;
};

inline LayoutEntry parse_layout(GVariant* node) {
  LayoutEntry e;
  GVariant* props = nullptr;
  GVariant* children = nullptr;
  g_variant_get(node, "(i@a{sv}@av)", &e.id, &props, &children);
  GVariantIter it;
  const gchar* key;
  GVariant* value;
  g_variant_iter_init(&it, props);
  while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
    std::string k = key;
    if (k == "type") e.type = g_variant_get_string(value, nullptr);
    if (k == "label") e.label = g_variant_get_string(value, nullptr);
    if (k == "enabled") e.enabled = g_variant_get_boolean(value);
    if (k == "children-display") e.children_display = g_variant_get_string(value, nullptr);
    if (k == "shortcut") {
      GVariantIter outer;
      g_variant_iter_init(&outer, value);
      GVariant* keys;
      while ((keys = g_variant_iter_next_value(&outer))) {
        std::vector<std::string> combo;
        GVariantIter inner;
        g_variant_iter_init(&inner, keys);
        const gchar* s;
        while (g_variant_iter_next(&inner, "&s", &s)) combo.emplace_back(s);
        e.shortcut.push_back(combo);
        g_variant_unref(keys);
      }
    }
    g_variant_unref(value);
  }
  GVariantIter kids;
  g_variant_iter_init(&kids, children);
  GVariant* child;
  while (g_variant_iter_next(&kids, "v", &child)) {
    e.children.push_back(parse_layout(child));
    g_variant_unref(child);
  }
  g_variant_unref(props);
  g_variant_unref(children);
  return e;
}

inline LayoutEntry get_layout(GDBusConnection* c, const std::string& dest, const char* path) {
  Reply r;
  call(c, dest, path, "com.canonical.dbusmenu", "GetLayout",
       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), r);
  if (!r.value) return {};
  GVariant* layout = nullptr;
  guint32 revision = 0;
  g_variant_get(r.value, "(u@(ia{sv}av))", &revision, &layout);
  LayoutEntry root = parse_layout(layout);
  g_variant_unref(layout);
  return root;
}

// Sends the "clicked" event a panel sends when the user picks the item.
inline void click(GDBusConnection* c, const std::string& dest, const char* path, int item) {
  Reply r;
  call(c, dest, path, "com.canonical.dbusmenu", "Event",
       g_variant_new("(isvu)", item, "clicked", g_variant_new_int32(0), 0u), r);
}

inline const LayoutEntry* find_label(const LayoutEntry& e, const std::string& label) {
  if (e.label == label) return &e;
  for (const auto& c : e.children)
    if (auto* f = find_label(c, label)) return f;
  return nullptr;
}

}  // namespace tray_test
