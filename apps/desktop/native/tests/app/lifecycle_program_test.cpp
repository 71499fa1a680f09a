// The whole program under a private X server: its window, hiding on close, the keys of the default
// application menu, later launches, exit statuses and a silent standard output.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/startup_listener.h"
#include "xvfb.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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

  // The exit status, or -1 when the process is still running after `limit`.
  static int wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  int wait_main(std::chrono::milliseconds limit) {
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

  // The id of the visible main window, once it is mapped.
  std::string wait_for_window() {
    for (int i = 0; i < 600; ++i) {
      std::string ids = x("xdotool search --onlyvisible --name '^Vorn$'");
      if (!ids.empty()) return ids.substr(0, ids.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    return "";
  }
  bool mapped(const std::string& id) { return x("xwininfo -id " + id).find("IsViewable") != std::string::npos; }
  // Real key events (XTEST) go to the focused window; without a window manager focus is set by hand.
  void key(const std::string& id, const std::string& keys) {
    for (int i = 0; i < 40; ++i) {
      x("xdotool windowfocus " + id);
      if (x("xdotool getwindowfocus").rfind(id, 0) == 0) break;
      std::this_thread::sleep_for(50ms);
    }
    x("xdotool key " + keys);
  }

  desk_test::Xvfb xvfb_;
  fs::path home_;
};

TEST_F(ProgramTest, WithoutDisplayStartUpFailsWith101) {
  Program vorn(home_, "", std::nullopt);
  vorn.start_main();
  EXPECT_EQ(vorn.wait_main(30s), 101);
  EXPECT_EQ(vorn.err().rfind("error while building vorn: ", 0), 0u) << vorn.err();
  EXPECT_EQ(vorn.out(), "");
}

TEST_F(ProgramTest, WindowHidesOnCloseAndLaterLaunchesHandOver) {
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  std::string id = wait_for_window();
  ASSERT_FALSE(id.empty()) << vorn.err();
  std::string info = x("xwininfo -id " + id);
  EXPECT_NE(info.find("Width: 1360"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 860"), std::string::npos) << info;
  std::string hints = x("xprop -id " + id + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 900 by 600"), std::string::npos) << hints;

  // A later launch while the window is visible: it ends with 0, the window stays.
  EXPECT_EQ(Program::wait_exit(vorn.start("second"), 20s), 0) << vorn.err("second");
  EXPECT_TRUE(mapped(id));
  // One without a display hands over all the same: it ends before it would need one.
  Program headless(home_, "", std::nullopt);
  EXPECT_EQ(Program::wait_exit(headless.start("headless"), 20s), 0) << headless.err("headless");
  EXPECT_TRUE(mapped(id));

  // Ctrl+W closes, which only hides; the process keeps running.
  for (int attempt = 0; attempt < 4 && mapped(id); ++attempt) {
    key(id, "ctrl+w");
    for (int i = 0; i < 50 && mapped(id); ++i) std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(mapped(id));
  EXPECT_EQ(Program::wait_exit(vorn.pid(), 300ms), -1);

  // A later launch while hidden: still 0, and the window returns, as it does with a tray icon showing.
  EXPECT_EQ(Program::wait_exit(vorn.start("third"), 20s), 0) << vorn.err("third");
  for (int i = 0; i < 100 && !mapped(id); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(mapped(id));

  ::kill(vorn.pid(), SIGTERM);
  EXPECT_EQ(vorn.wait_main(20s), 0);
  EXPECT_FALSE(fs::exists(vorn.socket()));
}

TEST_F(ProgramTest, LaterLaunchBringsAMinimisedWindowToTheFront) {
  Program vorn(home_, xvfb_.display(), std::nullopt);
  vorn.start_main();
  std::string id = wait_for_window();
  ASSERT_FALSE(id.empty()) << vorn.err();
  // Without a window manager, a window that another client unmaps counts as minimised (iconified in
  // X's sense) until it is mapped again.
  x("xdotool windowunmap " + id);
  for (int i = 0; i < 100 && mapped(id); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_FALSE(mapped(id));

  // No tray host on this display: the later launch is the way back, and the window comes forward.
  EXPECT_EQ(Program::wait_exit(vorn.start("second"), 20s), 0) << vorn.err("second");
  auto focused = [&] { return x("xdotool getwindowfocus").rfind(id, 0) == 0; };
  for (int i = 0; i < 100 && !(mapped(id) && focused()); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(mapped(id));
  EXPECT_TRUE(focused()) << x("xdotool getwindowfocus");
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
    std::string id = wait_for_window();
    ASSERT_FALSE(id.empty()) << vorn.err();
    EXPECT_TRUE(fs::exists(vorn.socket()));
    // A key sent while the page is still loading may land before the window takes it: press again.
    int code = -1;
    for (int attempt = 0; attempt < 4 && code < 0; ++attempt) {
      key(id, "ctrl+q");
      code = vorn.wait_main(5s);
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
    EXPECT_EQ(Program::wait_exit(vorn.start("options", c.args), 30s), 0);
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
  std::string id = wait_for_window();
  ASSERT_FALSE(id.empty()) << vorn.err();
  for (int attempt = 0; attempt < 4 && mapped(id); ++attempt) {
    key(id, "ctrl+w");
    for (int i = 0; i < 50 && mapped(id); ++i) std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(mapped(id));

  const std::string startup_id = "vorn-test-launcher-" + std::to_string(::getpid()) + "_TIME0";
  EXPECT_EQ(Program::wait_exit(vorn.start("second", {}, {"DESKTOP_STARTUP_ID=" + startup_id}), 20s), 0)
      << vorn.err("second");
  // GDK quotes the value.
  EXPECT_TRUE(listener.wait_for("remove: ID=\"" + startup_id + "\"")) << "the startup sequence never ended";
  for (int i = 0; i < 200 && !mapped(id); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(mapped(id));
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
  std::string id = wait_for_window();
  ASSERT_FALSE(id.empty()) << vorn.err();
  EXPECT_NE(vorn.out().find("no session bus"), std::string::npos) << vorn.out();
  ::kill(vorn.pid(), SIGTERM);
  EXPECT_EQ(vorn.wait_main(30s), 0);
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
