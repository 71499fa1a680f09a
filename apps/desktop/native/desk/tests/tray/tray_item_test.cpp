// The StatusNotifierItem export as a panel sees it, on a private session bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tray/tray_item.h"
#include "tray_bus.h"

namespace {

using desk::Menu;
using desk::MenuItem;
using desk::detail::StatusNotifierItem;
using namespace tray_test;

// Records what the item's callbacks received, in arrival order. The tests compare these vectors
// whole, so an extra, missing or reordered call fails them.
struct Recorded {
  std::vector<std::string> menu_ids;
  std::vector<std::string> clicks;  // "<method> x y"
};

// The returned callbacks capture r by reference, so r must outlive the item they are handed to.
// Each test declares its Recorded before the item for that reason.
desk::detail::TrayItemCallbacks recording(Recorded& r) {
  desk::detail::TrayItemCallbacks cb;
  // note makes one handler per method name, so the three icon methods differ only in their prefix.
  // For example, Activate at (640, 12) appends "Activate 640 12".
  auto note = [&r](const char* what) {
    return [&r, what](int x, int y) {
      r.clicks.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y));
    };
  };
  cb.activate = note("Activate");
  cb.secondary_activate = note("SecondaryActivate");
  cb.context_menu = note("ContextMenu");
  // A menu click records the string id given in the Menu, not the numeric dbusmenu id the panel
  // sends. The layout test depends on the item mapping one back to the other.
  cb.menu_item = [&r](const std::string& id) { r.menu_ids.push_back(id); };
  return cb;
}

// Two pixels of four bytes each: width 2 times height 1 times 4 gives eight bytes.
desk::Icon glyph() {
  desk::Icon icon{2, 1, {0, 0, 0, 255, 0, 0, 0, 0}};  // one black opaque pixel, one transparent
  return icon;
}

// Six top-level entries, one for each case the layout test checks: a disabled header, a separator,
// a label with an underscore, a one-child submenu, an accelerator that parses and one that does
// not. The test indexes them 0 to 5, so their order matters.
Menu sample_menu() {
  Menu m;
  m.append(MenuItem::item("header", "2 agents running", false));
  m.append(MenuItem::separator());
  m.append(MenuItem::item("open:a_1", "● fix_bug  ·  Claude"));
  m.append(MenuItem::submenu("Not running (1)", {MenuItem::item("open:b", "old  ·  proj")}));
  m.append(MenuItem::item("new", "New session…", true, "CmdOrCtrl+N"));
  m.append(MenuItem::item("bad", "Bad accelerator", true, "Hyper+N"));
  return m;
}

// The item is created on whatever the process's session bus is at that moment, so the test's
// PrivateBus must already exist. Each test passes its own seq.
std::unique_ptr<StatusNotifierItem> make_item(int seq, Recorded& rec, const Menu& menu) {
  desk::detail::TrayItemProperties p;
  p.id = "test-tray";
  p.title = "Test";
  p.tooltip = "Hello";
  p.icon = glyph();
  // bus holds the reference g_bus_get_sync returns and releases it when this function returns; the
  // item is handed only the raw pointer.
  desk::GPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  auto made = StatusNotifierItem::create(bus.get(), seq, p, menu, recording(rec));
  // A failed create becomes a non-fatal test failure carrying the error text, and the function
  // yields nullptr.
  if (!made) {
    ADD_FAILURE() << made.error();
    return nullptr;
  }
  return std::move(*made);
}

// Reads one StatusNotifierItem property through org.freedesktop.DBus.Properties.Get and flattens
// it to text, so one case table can compare properties of every type as strings. It yields nullopt
// when the call fails, and nullopt compares unequal to every expected value.
std::optional<std::string> string_property(GDBusConnection* c, const std::string& dest, const char* name) {
  Reply r;
  call(c, dest, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
       g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), r);
  if (!r.value) return std::nullopt;
  GVariant* v = nullptr;
  g_variant_get(r.value, "(v)", &v);
  std::string out;
  // Strings and object paths are returned as they are; booleans become "true" or "false".
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
    out = g_variant_get_string(v, nullptr);
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN))
    out = g_variant_get_boolean(v) ? "true" : "false";
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
    // For the ToolTip tuple (sa(iiay)ss), child 2 is the title, which carries the text the item
    // was given; with make_item's properties that is "Hello".
    const gchar* title = nullptr;
    g_variant_get_child(v, 2, "&s", &title);
    out = title;
  } else {
    // Any other type, such as the IconPixmap array, is printed in GVariant text form without type
    // annotations. The case table writes the pixel bytes in that same form.
    gchar* printed = g_variant_print(v, FALSE);
    out = printed;
    g_free(printed);
  }
  g_variant_unref(v);
  return out;
}

// The item must register with a watcher that appears after it, notice when that watcher goes away,
// and register again with the next one.
TEST(DeskTrayItem, RegistersWithEveryWatcherThatAppears) {
  PrivateBus bus;
  Recorded rec;
  auto item = make_item(0, rec, sample_menu());
  // No watcher owns the name yet, so after this short wait the item must still be unregistered.
  spin_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(item->registered()) << "no watcher on the bus yet";

  {
    // The inner scope makes the watcher's destructor close its connection, which drops the watcher
    // name from the bus.
    TestWatcher watcher(bus);
    ASSERT_TRUE(spin_until([&] { return item->registered(); }));
    EXPECT_EQ(watcher.registered, std::vector<std::string>{item->bus_name()});
  }
  ASSERT_TRUE(spin_until([&] { return !item->registered(); })) << "the watcher went away";

  // A second watcher takes the same well-known name, and the item is expected to register with it
  // as well.
  TestWatcher restarted(bus);
  ASSERT_TRUE(spin_until([&] { return item->registered(); }));
  EXPECT_EQ(restarted.registered, std::vector<std::string>{item->bus_name()});
}

// host both owns the watcher name and acts as the panel that reads properties and receives
// signals.
TEST(DeskTrayItem, PropertiesAndTheirChangeSignals) {
  PrivateBus bus;
  TestWatcher host(bus);
  Recorded rec;
  auto item = make_item(1, rec, Menu{});
  GDBusConnection* c = host.connection();
  const std::string& name = item->bus_name();

  struct Case {
    const char* property;
    const char* value;
  } cases[] = {
      {"Id", "test-tray"},
      {"Category", "ApplicationStatus"},
      {"Title", "Test"},
      {"Status", "Active"},
      {"ItemIsMenu", "false"},
      {"Menu", "/MenuBar"},
      {"ToolTip", "Hello"},
      // ARGB in network order: the opaque black pixel and the transparent one, as given.
      {"IconPixmap", "[(2, 1, [0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00])]"},
  };
  // Each property read is a full round trip over the bus, and a failing case names its property.
  for (const auto& k : cases) EXPECT_EQ(string_property(c, name, k.property), k.value) << k.property;

  std::vector<std::string> signals;
  // The match filters on the item's bus name and object path, so only this item's signals land in
  // signals, through the data pointer.
  guint sub = g_dbus_connection_signal_subscribe(
      c, name.c_str(), "org.kde.StatusNotifierItem", nullptr, "/StatusNotifierItem", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant*, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(signal);
      },
      &signals, nullptr);
  string_property(c, name, "Id");  // a round trip, so the bus has the match rule before the signals
  // Changing the tooltip and then the icon must emit NewToolTip and NewIcon, in that order.
  item->set_tooltip("Vorn — 1 running");
  item->set_icon(desk::Icon{1, 1, {1, 2, 3, 4}});
  ASSERT_TRUE(spin_until([&] { return signals.size() == 2; }));
  EXPECT_EQ(signals, (std::vector<std::string>{"NewToolTip", "NewIcon"}));
  EXPECT_EQ(string_property(c, name, "ToolTip"), "Vorn — 1 running");
  // The 1×1 icon with rgba {1, 2, 3, 4} is exported as ARGB {4, 1, 2, 3}: the alpha byte moves to
  // the front.
  EXPECT_EQ(string_property(c, name, "IconPixmap"), "[(1, 1, [0x04, 0x01, 0x02, 0x03])]");
  g_dbus_connection_signal_unsubscribe(c, sub);
}

// Each icon method is called at (640, 12) and must reach its own handler with those coordinates.
// Scroll must answer without error, but no callback records it, so it adds nothing to rec.clicks.
TEST(DeskTrayItem, IconMethodsReachTheirHandlers) {
  PrivateBus bus;
  TestWatcher host(bus);
  Recorded rec;
  auto item = make_item(2, rec, Menu{});
  for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
    Reply r;
    call(host.connection(), item->bus_name(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
         g_variant_new("(ii)", 640, 12), r);
    // An empty error means the method returned normally; call sets error only from a GError or
    // when the time limit passes.
    EXPECT_EQ(r.error, "") << method;
  }
  Reply scroll;
  call(host.connection(), item->bus_name(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll",
       g_variant_new("(is)", 1, "vertical"), scroll);
  EXPECT_EQ(scroll.error, "");
  EXPECT_EQ(rec.clicks,
            (std::vector<std::string>{"Activate 640 12", "SecondaryActivate 640 12", "ContextMenu 640 12"}));
}

TEST(DeskTrayItem, MenuLayoutAndClicksReportTheGivenIds) {
  PrivateBus bus;
  TestWatcher host(bus);
  Recorded rec;
  auto item = make_item(3, rec, sample_menu());
  GDBusConnection* c = host.connection();
  // The menu is there once the item has exported it on the bus.
  LayoutEntry root;
  // GetLayout is polled until six entries appear. Before the menu is exported, get_layout returns
  // an empty root, so the loop keeps spinning.
  ASSERT_TRUE(spin_until([&] {
    root = get_layout(c, item->bus_name(), "/MenuBar");
    return root.children.size() == 6u;
  })) << root.children.size()
      << " entries";
  const auto& k = root.children;
  EXPECT_EQ(k[0].label, "2 agents running");
  EXPECT_FALSE(k[0].enabled);
  EXPECT_EQ(k[1].type, "separator");
  EXPECT_EQ(k[2].label, "● fix__bug  ·  Claude") << "underscores are doubled so panels do not eat them";
  EXPECT_TRUE(k[2].enabled);
  EXPECT_EQ(k[3].label, "Not running (1)");
  EXPECT_EQ(k[3].children_display, "submenu");
  ASSERT_EQ(k[3].children.size(), 1u);
  EXPECT_EQ(k[3].children[0].label, "old  ·  proj");
  // "CmdOrCtrl+N" is exported as the dbusmenu shortcut [["Control", "n"]]: the modifier is named
  // Control and the key is lowercased.
  EXPECT_EQ(k[4].shortcut, (std::vector<std::vector<std::string>>{{"Control", "n"}}));
  EXPECT_TRUE(k[5].shortcut.empty()) << "an accelerator that does not parse is dropped";

  // Clicks carry the numeric ids read from the layout, so the item must map them back to the
  // menu's string ids.
  click(c, item->bus_name(), "/MenuBar", k[2].id);
  click(c, item->bus_name(), "/MenuBar", k[3].children[0].id);
  // The Event call has returned, but the handlers can run later, so the test waits for both ids.
  ASSERT_TRUE(spin_until([&] { return rec.menu_ids.size() == 2; }));
  EXPECT_EQ(rec.menu_ids, (std::vector<std::string>{"open:a_1", "open:b"}));

  // Replaced whole: the panel sees only the new menu, and its clicks report the new ids.
  Menu next;
  next.append(MenuItem::item("quit", "Quit"));
  // set_menu replaces the whole menu, so the layout is polled until only the single new entry is
  // left.
  item->set_menu(next);
  ASSERT_TRUE(spin_until([&] {
    root = get_layout(c, item->bus_name(), "/MenuBar");
    return root.children.size() == 1u;
  })) << root.children.size()
      << " entries";
  EXPECT_EQ(root.children[0].label, "Quit");
  click(c, item->bus_name(), "/MenuBar", root.children[0].id);
  ASSERT_TRUE(spin_until([&] { return rec.menu_ids.size() == 3; }));
  // The new menu's id arrives, which shows the old id mapping was replaced.
  EXPECT_EQ(rec.menu_ids.back(), "quit");
}

}  // namespace
