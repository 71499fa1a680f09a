// The real program under Xvfb with a private session bus: the tray as a panel drives it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tray_bus.h"

namespace {

using namespace tray_test;
namespace fs = std::filesystem;

std::string run_out(std::vector<std::string> argv, const std::vector<std::string>& env) {
  std::vector<char*> a, e;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  std::vector<std::string> envs = env;
  for (auto& s : envs) e.push_back(s.data());
  e.push_back(nullptr);
  gchar* out = nullptr;
  g_spawn_sync(nullptr, a.data(), e.data(), GSpawnFlags(G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, &out, nullptr, nullptr, nullptr);
  std::string s = out ? out : "";
  g_free(out);
  return s;
}

// Xvfb on a free display number, chosen by the server itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // -noreset, as in xvfb.h: a program started while the server resets cannot open the display.
    const gchar* argv[] = {"Xvfb",        "-displayfd", "1",   "-screen",  "0",
                           "1280x800x24", "-nolisten",  "tcp", "-noreset", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<gchar**>(argv), nullptr,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
            PrivateBus::die_with_parent, nullptr, &pid_, nullptr, &out, nullptr, nullptr))
      return;
    std::string number;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') number += c;
    close(out);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  GPid pid_ = 0;
  std::string name_;
};

class TrayProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (name_.empty()) GTEST_SKIP() << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("vorn-tray-" + std::to_string(getpid()));
    fs::create_directories(home_ / "run");
    fs::create_directories(home_ / "cache");
    fs::permissions(home_ / "run", fs::perms::owner_all);
    env_ = {"DISPLAY=" + name_,
            "DBUS_SESSION_BUS_ADDRESS=" + bus_.address(),
            "HOME=" + home_.string(),
            "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(),
            "XDG_CACHE_HOME=" + (home_ / "cache").string(),
            "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
            "NO_AT_BRIDGE=1",
            "GDK_BACKEND=x11"};
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  void start() {
    std::string bin = std::string(VORN_BIN_DIR) + "/vorn";
    std::vector<char*> argv = {bin.data(), nullptr};
    std::vector<char*> envp;
    for (auto& s : env_) envp.push_back(s.data());
    envp.push_back(nullptr);
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, PrivateBus::die_with_parent,
                              nullptr, &pid_, nullptr));
    ASSERT_TRUE(spin_until([&] { return !watcher_.registered.empty(); }, std::chrono::seconds(20)))
        << "the tray never registered";
    item_ = watcher_.registered.back();
  }

  // Visible top-level windows titled "Vorn": the main window, and the panel while it shows.
  size_t visible_windows() {
    std::string out = run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$"}, env_);
    return static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
  }

  std::string tooltip() {
    Reply r;
    call(watcher_.connection(), item_, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
         g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"), r);
    if (!r.value) return "";
    GVariant* v = nullptr;
    g_variant_get(r.value, "(v)", &v);
    const gchar* title = nullptr;
    g_variant_get_child(v, 2, "&s", &title);
    std::string out = title;
    g_variant_unref(v);
    return out;
  }

  void activate(int x, int y) {
    Reply r;
    call(watcher_.connection(), item_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
         g_variant_new("(ii)", x, y), r);
    ASSERT_EQ(r.error, "");
  }

  std::optional<int> exit_status(std::chrono::milliseconds limit) {
    int status = 0;
    bool ended = spin_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return std::nullopt;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  VirtualDisplay display_;
  const std::string& name_ = display_.name();
  PrivateBus bus_;
  TestWatcher watcher_{bus_};
  fs::path home_;
  std::vector<std::string> env_;
  GPid pid_ = 0;
  std::string item_;
};

TEST_F(TrayProgram, ActivateTogglesThePanelUnderThePoint) {
  start();
  ASSERT_TRUE(spin_until([&] { return visible_windows() == 1; }, std::chrono::seconds(10))) << "main window";
  // Without a window manager, a window that moves under the pointer right after taking the focus
  // loses it again at once (X's pointer-root focus); keep the pointer off the panel's place.
  run_out({"xdotool", "mousemove", "1000", "700"}, env_);
  activate(700, 20);
  ASSERT_TRUE(spin_until([&] { return visible_windows() == 2; }, std::chrono::seconds(10))) << "panel shown";
  std::string geometry =
      run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$", "getwindowgeometry", "%@"}, env_);
  EXPECT_NE(geometry.find("Position: 540,26"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 320x460"), std::string::npos) << geometry;
  activate(700, 20);
  EXPECT_TRUE(spin_until([&] { return visible_windows() == 1; }, std::chrono::seconds(10))) << "panel hidden";
}

TEST_F(TrayProgram, MenuBringsAMinimisedMainWindowToTheFront) {
  start();
  ASSERT_TRUE(spin_until([&] { return visible_windows() == 1; }, std::chrono::seconds(10))) << "main window";
  std::string ids = run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$"}, env_);
  std::string id = ids.substr(0, ids.find('\n'));
  auto focused = [&] { return run_out({"xdotool", "getwindowfocus"}, env_).rfind(id, 0) == 0; };
  for (const char* label : {"Open Vorn", "New session…"}) {
    // Without a window manager, a window that another client unmaps counts as minimised (iconified in
    // X's sense) until it is mapped again.
    run_out({"xdotool", "windowunmap", id}, env_);
    ASSERT_TRUE(spin_until([&] { return visible_windows() == 0; }, std::chrono::seconds(10))) << label;
    ASSERT_FALSE(focused()) << label;
    // The menu gets new item ids when the page reports changed sessions, so a click can name an item
    // that just went away: read the menu afresh and click again until the window is back.
    bool forward = false;
    for (int attempt = 0; attempt < 5 && !forward; ++attempt) {
      LayoutEntry root = get_layout(watcher_.connection(), item_, "/MenuBar");
      const LayoutEntry* item = find_label(root, label);
      if (item) click(watcher_.connection(), item_, "/MenuBar", item->id);
      forward = spin_until([&] { return visible_windows() == 1 && focused(); }, std::chrono::seconds(10));
    }
    EXPECT_TRUE(forward) << label << ": restored " << visible_windows() << ", focus "
                         << run_out({"xdotool", "getwindowfocus"}, env_);
  }
}

// With a panel showing the icon, a later launch (the desktop's launcher) still brings the window back.
TEST_F(TrayProgram, ALaterLaunchBringsTheHiddenWindowBackThoughTheIconShows) {
  start();
  ASSERT_TRUE(spin_until([&] { return visible_windows() == 1; }, std::chrono::seconds(10))) << "main window";
  std::string ids = run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$"}, env_);
  run_out({"xdotool", "windowunmap", ids.substr(0, ids.find('\n'))}, env_);
  ASSERT_TRUE(spin_until([&] { return visible_windows() == 0; }, std::chrono::seconds(10)));
  std::string bin = std::string(VORN_BIN_DIR) + "/vorn";
  std::vector<char*> argv = {bin.data(), nullptr};
  std::vector<char*> envp;
  for (auto& s : env_) envp.push_back(s.data());
  envp.push_back(nullptr);
  gint status = -1;
  ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), envp.data(), G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                           &status, nullptr));
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "the later launch's status " << status;
  EXPECT_TRUE(spin_until([&] { return visible_windows() == 1; }, std::chrono::seconds(30))) << "still hidden";
}

// The page reports its sessions every few seconds; while they stay the same the menu is not rebuilt,
// so its ids stay valid for a panel that read them earlier.
TEST_F(TrayProgram, TheMenuKeepsItsIdsWhileNothingChanges) {
  auto web_app = fs::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() / "dist" / "index.html";
  if (!fs::exists(web_app)) GTEST_SKIP() << "built without the web application";
  start();
  // The page's first report (its tooltip says so) replaces the start-up menu; what follows repeats it.
  ASSERT_TRUE(spin_until([&] { return tooltip() == "Vorn — no agents running"; }, std::chrono::seconds(30)))
      << tooltip();
  spin_for(std::chrono::seconds(1));
  LayoutEntry before = get_layout(watcher_.connection(), item_, "/MenuBar");
  int updates = 0;
  guint subscription = g_dbus_connection_signal_subscribe(
      watcher_.connection(), nullptr, "com.canonical.dbusmenu", "LayoutUpdated", "/MenuBar", nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
        ++*static_cast<int*>(data);
      },
      &updates, nullptr);
  // Several of the page's reports.
  spin_for(std::chrono::seconds(10));
  g_dbus_connection_signal_unsubscribe(watcher_.connection(), subscription);
  EXPECT_EQ(updates, 0);
  LayoutEntry after = get_layout(watcher_.connection(), item_, "/MenuBar");
  const LayoutEntry* quit_before = find_label(before, "Quit Vorn");
  const LayoutEntry* quit_after = find_label(after, "Quit Vorn");
  ASSERT_TRUE(quit_before && quit_after);
  EXPECT_EQ(quit_after->id, quit_before->id);
  // An id read before all that still works.
  click(watcher_.connection(), item_, "/MenuBar", quit_before->id);
  EXPECT_EQ(exit_status(std::chrono::seconds(20)), 0);
}

TEST_F(TrayProgram, PageRefreshReplacesTheTooltip) {
  auto web_app = fs::path(VORN_TEST_DATA).parent_path().parent_path().parent_path() / "dist" / "index.html";
  if (!fs::exists(web_app)) GTEST_SKIP() << "built without the web application";
  start();
  EXPECT_EQ(tooltip(), "Vorn");
  // The main window's page reports its (empty) session list at load and every 3 seconds.
  EXPECT_TRUE(spin_until([&] { return tooltip() == "Vorn — no agents running"; }, std::chrono::seconds(90)))
      << tooltip();
}

TEST_F(TrayProgram, MenuShowsTheSessionsAndQuitEndsWithZero) {
  start();
  LayoutEntry root;
  ASSERT_TRUE(spin_until([&] {
    root = get_layout(watcher_.connection(), item_, "/MenuBar");
    return !root.children.empty();
  }));
  std::vector<std::string> labels;
  for (const auto& e : root.children) labels.push_back(e.type == "separator" ? "---" : e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"No agents running", "---", "No sessions yet", "---", "New session…",
                                              "Open Vorn", "---", "Quit Vorn"}));
  const LayoutEntry* quit = find_label(root, "Quit Vorn");
  ASSERT_TRUE(quit);
  click(watcher_.connection(), item_, "/MenuBar", quit->id);
  EXPECT_EQ(exit_status(std::chrono::seconds(10)), 0);
}

// A session bus of the test's own at a fixed address, which the test ends and starts again.
class RestartableBus {
 public:
  explicit RestartableBus(fs::path socket) : socket_(std::move(socket)) { start(); }
  ~RestartableBus() { stop(); }
  std::string address() const { return "unix:path=" + socket_.string(); }
  void start() {
    std::string listen = "--address=" + address();
    const gchar* argv[] = {"dbus-daemon",  "--session",         "--nofork", "--nopidfile",
                           listen.c_str(), "--print-address=1", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                  PrivateBus::die_with_parent, nullptr, &pid_, nullptr, &out, nullptr, nullptr))
      return;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') {
    }
    close(out);
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    unlink(socket_.c_str());
  }
  GDBusConnection* client() const {
    GDBusConnection* c =
        g_dbus_connection_new_for_address_sync(address().c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (c) g_dbus_connection_set_exit_on_close(c, FALSE);
    return c;
  }

 private:
  fs::path socket_;
  GPid pid_ = 0;
};

// The bus going away takes the tray icon, not the program (GLib's shared connection would end it on
// close); a bus at the same address brings the icon back.
TEST(TrayProgramBus, AKilledBusKeepsTheProgramAndTheIconComesBackWithABus) {
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  fs::path home = fs::temp_directory_path() / ("vorn-tray-bus-" + std::to_string(getpid()));
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  RestartableBus bus(home / "bus");
  std::vector<std::string> env = {"DISPLAY=" + display.name(),
                                  "DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                  "HOME=" + home.string(),
                                  "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                  "PATH=/usr/bin:/bin",
                                  "NO_AT_BRIDGE=1",
                                  "GDK_BACKEND=x11"};
  GPid pid = 0;
  {
    auto watcher = std::make_unique<TestWatcher>(bus.client());
    std::string bin = std::string(VORN_BIN_DIR) + "/vorn";
    std::vector<char*> argv = {bin.data(), nullptr};
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, PrivateBus::die_with_parent,
                              nullptr, &pid, nullptr));
    ASSERT_TRUE(spin_until([&] { return !watcher->registered.empty(); }, std::chrono::seconds(30)))
        << "the tray never registered";
    bus.stop();
    watcher.reset();
  }
  // Time for the program to notice; it must still run.
  spin_for(std::chrono::seconds(2));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended with the bus: status " << status;
  EXPECT_EQ(run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$"}, env).empty(), false)
      << "the window went with the bus";

  bus.start();
  TestWatcher watcher(bus.client());
  EXPECT_TRUE(spin_until([&] { return !watcher.registered.empty(); }, std::chrono::seconds(60)))
      << "the icon did not come back";
  kill(pid, SIGTERM);
  EXPECT_TRUE(spin_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30)));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::error_code ec;
  fs::remove_all(home, ec);
}

// A socket file with nobody listening, as a bus that ended without removing it leaves behind.
void leave_dead_socket(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  close(fd);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// No bus answers at start, at the address the program was given or at the user's bus socket: the
// program runs without the icon, starts no bus of its own, and shows the icon once a bus answers there.
TEST(TrayProgramBus, ABusThatAnswersOnlyAfterTheStartBringsTheIcon) {
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  struct Case {
    const char* what;
    bool named;  // in DBUS_SESSION_BUS_ADDRESS, else found as $XDG_RUNTIME_DIR/bus
  } cases[] = {{"named in the environment", true}, {"the user's bus socket", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path home = fs::temp_directory_path() / ("vorn-late-bus-" + std::to_string(getpid()) + (c.named ? "-n" : "-r"));
    fs::remove_all(home);
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    fs::path socket = c.named ? home / "bus" : home / "run" / "bus";
    std::vector<std::string> env = {
        "DISPLAY=" + display.name(), "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
        "PATH=/usr/bin:/bin",        "NO_AT_BRIDGE=1",        "GDK_BACKEND=x11"};
    if (c.named)
      env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket.string());
    else
      leave_dead_socket(socket);  // the user's socket counts only while it exists

    std::string bin = std::string(VORN_BIN_DIR) + "/vorn";
    std::vector<char*> argv = {bin.data(), nullptr};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    GPid pid = 0;
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, PrivateBus::die_with_parent,
                              nullptr, &pid, nullptr));
    ASSERT_TRUE(spin_until(
        [&] {
          return !run_out({"xdotool", "search", "--onlyvisible", "--name", "^Vorn$"}, env).empty();
        },
        std::chrono::seconds(60)))
        << "the window never showed";
    fs::path log = home / ".local" / "state" / "dev.vornlabs.app.vorn" / "vorn.log";
    EXPECT_NE(file_text(log).find("no session bus"), std::string::npos) << file_text(log);

    {
      RestartableBus bus(socket);
      TestWatcher watcher(bus.client());
      EXPECT_TRUE(spin_until([&] { return !watcher.registered.empty(); }, std::chrono::seconds(60)))
          << "the icon never came: " << file_text(log);
      kill(pid, SIGTERM);
      int status = 0;
      EXPECT_TRUE(spin_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30)));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // A bus the program had launched would outlive it, carrying its environment.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::istringstream environ(file_text(entry.path() / "environ"));
      for (std::string variable; std::getline(environ, variable, '\0');)
        if (variable == "HOME=" + home.string()) left.push_back(name + " " + file_text(entry.path() / "comm"));
    }
    EXPECT_TRUE(left.empty()) << "left running: " << testing::PrintToString(left);
    std::error_code ec;
    fs::remove_all(home, ec);
  }
}

}  // namespace
