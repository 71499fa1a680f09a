// The whole program under a private X server: its window, hiding on close, the keys of the default
// application menu, later launches, exit statuses and a silent standard output.
#include <desk/unique_fd.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/startup_listener.h"
#include "support/x_windows.h"
#include "xvfb.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Only a hang reaches this: a start under the sanitizers on a busy machine takes seconds.
constexpr auto kHang = 120s;
// A key pressed while the window is still being set up may go unheard; it is pressed again this
// often until the hang guard.
constexpr auto kPressAgain = 5s;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Output of a helper command (xdotool, xwininfo, xprop); empty when it fails.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

class Program {
 public:
  // `log`: the value of VORN_LOG, or none to leave it unset.
  Program(const fs::path& home, const std::string& display, std::optional<std::string> log) : home_(home) {
    env_ = {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (home / "run").string(), "PATH=/usr/bin:/bin",
            "NO_AT_BRIDGE=1"};
    if (!display.empty()) env_.push_back("DISPLAY=" + display);
    if (log) env_.push_back("VORN_LOG=" + *log);
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t start(const std::string& tag, const std::vector<std::string>& args = {},
              const std::vector<std::string>& extra_env = {}) {
    std::string out = (home_ / (tag + ".out")).string(), err = (home_ / (tag + ".err")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string bin = std::string(VORN_BIN_DIR) + "/vorn";
    std::vector<std::string> argv_text = {bin};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = env_;
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  void start_main() { pid_ = start("main"); }

  // The exit status, or -1 when the process is still running after `limit`. The process descriptor
  // turns readable when the child ends.
  static int wait_exit(pid_t pid, std::chrono::milliseconds limit = kHang) {
    desk::UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!ended) return -1;
    pollfd p{ended.get(), POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
    }
    if (ready != 1) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int wait_main(std::chrono::milliseconds limit = kHang) {
    int code = wait_exit(pid_, limit);
    if (code >= 0) pid_ = -1;
    return code;
  }
  pid_t pid() const { return pid_; }
  std::string out(const std::string& tag = "main") const { return read_file(home_ / (tag + ".out")); }
  std::string err(const std::string& tag = "main") const { return read_file(home_ / (tag + ".err")); }
  fs::path socket() const { return home_ / "run" / "dev.vornlabs.app.vorn.sock"; }
  fs::path log_file() const { return home_ / ".local" / "state" / "dev.vornlabs.app.vorn" / "vorn.log"; }

 private:
  fs::path home_;
  std::vector<std::string> env_;
  pid_t pid_ = -1;
};

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (xvfb_.display().empty()) GTEST_SKIP() << "Xvfb is not available";
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not available";
    home_ = fs::temp_directory_path() / ("vorn-program-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    if (!home_.empty()) fs::remove_all(home_);
  }

  std::string x(const std::string& command) { return output_of("DISPLAY=" + xvfb_.display() + " " + command); }

  // The visible main window once it is mapped, watched from then on; 0 on a hang.
  Window wait_for_window() {
    Window id = windows_.wait_for_named("Vorn", kHang);
    if (id) windows_.watch(id);
    return id;
  }
  bool mapped(Window id) { return windows_.viewable(id); }
  bool wait_mapped(Window id, bool shown, std::chrono::milliseconds limit = kHang) {
    return windows_.wait_until([&] { return mapped(id) == shown; }, limit);
  }
  // Real key events (XTEST) go to the focused window.
  void key(Window id, const std::string& keys) {
    if (windows_.focus(id, kHang)) x("xdotool key " + keys);
  }
  // Ctrl+W until the window is hidden.
  bool close_with_key(Window id) {
    for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kHang;) {
      if (!mapped(id)) return true;
      key(id, "ctrl+w");
      if (wait_mapped(id, false, kPressAgain)) return true;
    }
    return false;
  }
  static std::string hex(Window id) {
    std::ostringstream text;
    text << "0x" << std::hex << id;
    return text.str();
  }

  desk_test::Xvfb xvfb_;
  vorn_test::XWindows windows_{xvfb_.display()};
  fs::path home_;
};

TEST_F(ProgramTest, WithoutDisplayStartUpFailsWith101) {
  Program vorn(home_, "", std::nullopt);
  vorn.start_main();
  EXPECT_EQ(vorn.wait_main(), 101);
  EXPECT_EQ(vorn.err().rfind("error while building vorn: ", 0), 0u) << vorn.err();
  EXPECT_EQ(vorn.out(), "");
}

TEST_F(ProgramTest, WindowHidesOnCloseAndLaterLaunchesHandOver) {
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  Window id = wait_for_window();
  ASSERT_NE(id, 0u) << vorn.err();
  std::string info = x("xwininfo -id " + hex(id));
  EXPECT_NE(info.find("Width: 1360"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 860"), std::string::npos) << info;
  std::string hints = x("xprop -id " + hex(id) + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 900 by 600"), std::string::npos) << hints;

  // A later launch while the window is visible: it ends with 0, the window stays.
  EXPECT_EQ(Program::wait_exit(vorn.start("second")), 0) << vorn.err("second");
  EXPECT_TRUE(mapped(id));
  // One without a display hands over all the same: it ends before it would need one.
  Program headless(home_, "", std::nullopt);
  EXPECT_EQ(Program::wait_exit(headless.start("headless")), 0) << headless.err("headless");
  EXPECT_TRUE(mapped(id));

  // Ctrl+W closes, which only hides; the process keeps running (the later launch below reaches it).
  EXPECT_TRUE(close_with_key(id));
  EXPECT_EQ(Program::wait_exit(vorn.pid(), 300ms), -1);

  // A later launch while hidden: still 0, and the window returns, as it does with a tray icon showing.
  EXPECT_EQ(Program::wait_exit(vorn.start("third")), 0) << vorn.err("third");
  EXPECT_TRUE(wait_mapped(id, true));

  ::kill(vorn.pid(), SIGTERM);
  EXPECT_EQ(vorn.wait_main(), 0);
  EXPECT_FALSE(fs::exists(vorn.socket()));
}

TEST_F(ProgramTest, LaterLaunchBringsAMinimisedWindowToTheFront) {
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  Window id = wait_for_window();
  ASSERT_NE(id, 0u) << vorn.err();
  // Without a window manager, a window that another client unmaps counts as minimised (iconified in
  // X's sense) until it is mapped again.
  windows_.unmap(id);
  ASSERT_TRUE(wait_mapped(id, false));

  // No tray host on this display: the later launch is the way back, and the window comes forward.
  EXPECT_EQ(Program::wait_exit(vorn.start("second")), 0) << vorn.err("second");
  windows_.wait_until([&] { return mapped(id) && windows_.focused(id); }, kHang);
  EXPECT_TRUE(mapped(id));
  EXPECT_TRUE(windows_.focused(id)) << x("xdotool getwindowfocus");
}

// These tests give the program no session bus, which it says in its log, at the default filter; nothing
// else is logged in a quiet run.
TEST_F(ProgramTest, CtrlQQuitsWithZeroAndLogsOnlyWhatTheFilterLets) {
  struct Case {
    const char* log;
    std::vector<std::string> lines;  // what each line holds, in order
  } cases[] = {
      {"", {}},
      {"vorn=info,not a directive", {"[desk::tray] [warning] no session bus"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("VORN_LOG=") + c.log);
    fs::remove_all(home_ / ".local");
    Program vorn(home_, xvfb_.display(), std::string(c.log));
    vorn.start_main();
    Window id = wait_for_window();
    ASSERT_NE(id, 0u) << vorn.err();
    EXPECT_TRUE(fs::exists(vorn.socket()));
    int code = -1;
    for (auto start = std::chrono::steady_clock::now(); code < 0 && std::chrono::steady_clock::now() - start < kHang;) {
      key(id, "ctrl+q");
      code = vorn.wait_main(kPressAgain);
    }
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(vorn.socket()));
    std::vector<std::string> lines;
    std::istringstream out(vorn.out());
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.lines.size()) << vorn.out();
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << lines[i];
    // The log file a user finds holds what standard output got.
    EXPECT_EQ(read_file(vorn.log_file()), vorn.out());
  }
}

TEST(ProgramOptions, VersionAndHelpAnswerWithoutStartingOrReachingAnInstance) {
  fs::path home = fs::temp_directory_path() / ("vorn-options-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  struct Case {
    std::vector<std::string> args;
    std::string out_starts;
  } cases[] = {
      {{"--version"}, "Vorn 0.1.0\n"},
      {{"--help"}, "Usage: vorn [--help | --version]\n"},
      {{"-h"}, "Usage: vorn"},
      {{"ignored", "--version"}, "Vorn 0.1.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // No display: a start would fail with 101, a hand-over would need a socket.
    Program vorn(home, "", std::nullopt);
    EXPECT_EQ(Program::wait_exit(vorn.start("options", c.args)), 0);
    EXPECT_EQ(vorn.out("options").rfind(c.out_starts, 0), 0u) << vorn.out("options");
    EXPECT_EQ(vorn.err("options"), "");
    EXPECT_TRUE(fs::is_empty(home / "run")) << "an option reached for the single instance";
  }
  fs::remove_all(home);
}

// A launch from the desktop's launcher while the window is hidden: the running instance shows the window
// and ends the launcher's startup sequence (its busy cursor) with the id the launch carried.
TEST_F(ProgramTest, LaterLaunchEndsItsStartupSequenceAndShowsTheHiddenWindow) {
  vorn_test::StartupListener listener(xvfb_.display());
  ASSERT_TRUE(listener.listening());
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  Window id = wait_for_window();
  ASSERT_NE(id, 0u) << vorn.err();
  ASSERT_TRUE(close_with_key(id));

  const std::string startup_id = "vorn-test-launcher-" + std::to_string(::getpid()) + "_TIME0";
  EXPECT_EQ(Program::wait_exit(vorn.start("second", {}, {"DESKTOP_STARTUP_ID=" + startup_id})), 0)
      << vorn.err("second");
  // GDK quotes the value.
  EXPECT_TRUE(listener.wait_for("remove: ID=\"" + startup_id + "\"")) << "the startup sequence never ended";
  EXPECT_TRUE(wait_mapped(id, true));
  for (const auto& m : listener.messages())
    if (m.find(startup_id) != std::string::npos) {
      EXPECT_EQ(m.rfind("remove:", 0), 0u) << m;
    }
}

// Without a session bus nothing of the program's starts one (GLib and the accessibility bridge would
// launch a bus that outlives it): after it quits, no process of its environment is left.
TEST_F(ProgramTest, WithoutASessionBusItRunsAndLeavesNoBusBehind) {
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  Window id = wait_for_window();
  ASSERT_NE(id, 0u) << vorn.err();
  EXPECT_NE(vorn.out().find("no session bus"), std::string::npos) << vorn.out();
  ::kill(vorn.pid(), SIGTERM);
  EXPECT_EQ(vorn.wait_main(), 0);
  // Any process whose environment names this test's home came from the program.
  std::string marker = "HOME=" + home_.string();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream environ(read_file(entry.path() / "environ"));
    for (std::string variable; std::getline(environ, variable, '\0');)
      if (variable == marker) left.push_back(name + " " + read_file(entry.path() / "comm"));
  }
  EXPECT_TRUE(left.empty()) << "left running: " << testing::PrintToString(left);
}

}  // namespace
