#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "processes/reap.h"
#include "support/temp_tree.h"
#include "support/terminal_page.h"
#include "terminals/reaper.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::ChannelRecorder;
using vorn::testing::eventually;
using vorn::testing::SpawnRequest;
using vorn::testing::TestApp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

size_t entries(const char* dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Threads that carry the process's own name, as the unnamed reader threads do. GLib's named
// threads (pool, gmain, gdbus) are left out: an idle pool thread left by an earlier test of the
// same process may end at any moment.
size_t unnamed_threads() {
  // ThreadSanitizer starts a background thread of its own at the process's first new thread, which
  // then stays: started before anything is counted, it is in every count.
  static const bool runtime_started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)runtime_started;
  auto name_of = [](const fs::path& comm) {
    std::ifstream in(comm);
    std::string name;
    std::getline(in, name);
    return name;
  };
  const std::string own = name_of("/proc/self/comm");
  size_t n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    if (name_of(task.path() / "comm") == own) ++n;
  return n;
}

// Processes whose parent is this one, zombies included.
size_t children() {
  size_t n = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) ++n;
  }
  return n;
}

TEST(PtyStop, StopAllEndsBusyTerminalsLeavingNothingBehind) {
  const size_t threads_before = unnamed_threads();
  const size_t fds_before = entries("/proc/self/fd");
  ASSERT_EQ(children(), 0u);
  constexpr int kTerminals = 32;
  {
    TestApp app;
    auto sink = std::make_shared<ChannelRecorder>();
    for (int i = 0; i < kTerminals; ++i) {
      SpawnRequest busy{.id = "t" + std::to_string(i),
                        .program = "/usr/bin/yes",
                        .args = {"busy terminal"},
                        .channel = static_cast<uint32_t>(i)};
      ASSERT_EQ(call(app, "pty_spawn", busy.json(), sink).text, "null");
    }
    ASSERT_TRUE(eventually([&] {
      for (int i = 0; i < kTerminals; ++i)
        if (sink->of(static_cast<uint32_t>(i)).empty()) return false;
      return true;
    }));
    EXPECT_EQ(Json::parse(call(app, "pty_running", Json::object()).text).size(), size_t{kTerminals});

    vorn::stop_all_sessions(app.ptys());
    EXPECT_EQ(children(), 0u);  // killed and reaped
    EXPECT_EQ(call(app, "pty_running", Json::object()).text, "[]");
    vorn::stop_all_sessions(app.ptys());  // a second stop finds nothing

    for (int i = 0; i < kTerminals; ++i) {
      ASSERT_TRUE(sink->wait_exit(static_cast<uint32_t>(i)));
      auto messages = sink->of(static_cast<uint32_t>(i));
      EXPECT_EQ(std::count(messages.begin(), messages.end(), R"({"type":"Exit","code":null})"), 1);
    }
  }
  // Reader threads end on their own once their terminal hangs up. A thread or descriptor a test before
  // this one left may end meanwhile too, so nothing more than before is the check.
  EXPECT_TRUE(eventually([&] { return unnamed_threads() <= threads_before; }))
      << unnamed_threads() << " threads, " << threads_before << " before";
  EXPECT_LE(entries("/proc/self/fd"), fds_before);
}

}  // namespace

namespace {

// The processes left in a terminal's session (the leader's pid is its id), through /proc.
std::vector<pid_t> left_in_session(pid_t leader) { return vorn::session_members({leader})[leader]; }

// A stop hangs the terminal up first, then kills what is left of its session after a short grace:
// a shell's background jobs go with it whether or not the shell passes the hang-up on, and so does a
// program that ignores it.
TEST(PtyStop, EveryWayOfStoppingLeavesNothingOfTheTerminalsSession) {
  struct Shell {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string typed;
    size_t processes;  // in the session once the typed line runs, the shell included
  };
  const Shell shells[] = {
      {"bash passes the hang-up to its jobs",
       "/bin/bash",
       {"--norc", "--noprofile", "-i"},
       "sleep 7790 & sleep 7791\r",
       3},
      {"sh does not", "/bin/sh", {"-i"}, "sleep 7790 & sleep 7791\r", 3},
      {"a job that ignores the hang-up", "/bin/sh", {"-c", "trap '' HUP; sleep 7792 & sleep 7793; wait"}, "", 3},
  };
  struct Stop {
    const char* how;
    void (*stop)(TestApp&);
  } stops[] = {
      {"pty_kill",
       [](TestApp& app) {
         EXPECT_EQ(call(app, "pty_kill", Json{{"id", "s"}}).text, "null");
       }},
      {"stop_all_sessions", [](TestApp& app) { vorn::stop_all_sessions(app.ptys()); }},
      {"a spawn under the same id",
       [](TestApp& app) {
         EXPECT_EQ(call(app, "pty_spawn", SpawnRequest{.id = "s", .program = "/bin/true", .channel = 2}.json()).text,
                   "null");
       }},
      {"app_quit", [](TestApp& app) { EXPECT_EQ(call(app, "app_quit", Json::object()).text, "null"); }},
  };
  for (const Shell& shell : shells) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(shell.what) + ", stopped by " + stop.how);
      TestApp app;
      auto sink = std::make_shared<ChannelRecorder>();
      ASSERT_EQ(
          call(app, "pty_spawn", SpawnRequest{.id = "s", .program = shell.program, .args = shell.args}.json(), sink)
              .text,
          "null");
      const pid_t leader = app.ptys().sessions.at("s").child.pid();
      if (!shell.typed.empty()) {
        // An interactive shell reads its line once it has set its terminal up; typing early is fine.
        ASSERT_EQ(call(app, "pty_write", Json{{"id", "s"}, {"data", shell.typed}}).text, "null");
      }
      ASSERT_TRUE(eventually([&] { return left_in_session(leader).size() >= shell.processes; }))
          << left_in_session(leader).size() << " processes in the session";

      stop.stop(app);
      // Those that ignore the hang-up are killed after the grace; a stop that never escalated would
      // leave them for good.
      EXPECT_TRUE(eventually([&] { return left_in_session(leader).empty(); }, 60s))
          << left_in_session(leader).size() << " processes left";
      EXPECT_TRUE(sink->wait_exit(1));
    }
  }
  EXPECT_TRUE(eventually([] { return children() == 0; })) << children() << " children left unreaped";
}

// A descendant that left the terminal's session still holds the terminal: a kill lets go of the
// reader thread and every descriptor of it all the same, and leaves that process alone.
TEST(PtyStop, KilledTerminalsLetGoWhileProgramsThatLeftTheirSessionHoldThem) {
  const size_t threads_before = unnamed_threads();
  const size_t fds_before = entries("/proc/self/fd");
  std::vector<std::string> pid_files;
  {
    vorn::testing::TempTree tree;
    TestApp app;
    auto sink = std::make_shared<ChannelRecorder>();
    constexpr int kTerminals = 5;
    for (int i = 0; i < kTerminals; ++i) {
      const std::string pid_file = tree / ("left" + std::to_string(i));
      pid_files.push_back(pid_file);
      std::string script = "setsid sh -c 'echo $$ > " + pid_file + "; exec sleep 60' & exec sleep 600";
      ASSERT_EQ(
          call(app, "pty_spawn",
               SpawnRequest{.id = "t" + std::to_string(i), .args = {"-c", script}, .channel = static_cast<uint32_t>(i)}
                   .json(),
               sink)
              .text,
          "null");
    }
    std::vector<pid_t> left;
    for (const std::string& file : pid_files) {
      pid_t pid = 0;
      ASSERT_TRUE(eventually([&] { return bool(std::ifstream(file) >> pid); }));
      left.push_back(pid);
    }
    for (int i = 0; i < kTerminals; ++i)
      EXPECT_EQ(call(app, "pty_kill", Json{{"id", "t" + std::to_string(i)}}).text, "null");
    for (int i = 0; i < kTerminals; ++i) EXPECT_TRUE(sink->wait_exit(static_cast<uint32_t>(i), 60s));
    EXPECT_TRUE(eventually([&] { return unnamed_threads() <= threads_before; }, 60s))
        << unnamed_threads() << " threads, " << threads_before << " before";
    EXPECT_TRUE(eventually([&] { return entries("/proc/self/fd") <= fds_before; }, 60s))
        << entries("/proc/self/fd") << " descriptors, " << fds_before << " before";
    for (pid_t pid : left) {
      EXPECT_EQ(::kill(pid, 0), 0) << "a process that left the session was killed";
      ::kill(pid, SIGKILL);
    }
  }
}

// The end is recorded before Exit goes out: a page that asks as soon as it sees Exit is told the
// terminal is not live. The programs outlive the spawn, so the terminal is listed when it ends.
TEST(PtyStop, ATerminalIsEndedBeforeItsExitArrives) {
  struct AskingPage : ChannelRecorder {
    TestApp* app = nullptr;
    std::atomic<int> asked{0};
    std::string alive_at_exit;
    void push(uint32_t channel, std::string json_text) override {
      if (json_text == R"({"type":"Exit","code":null})") {
        alive_at_exit = call(*app, "pty_alive", Json{{"id", "e"}}).text;
        asked = 1;
      }
      ChannelRecorder::push(channel, std::move(json_text));
    }
  };
  for (const char* script : {"sleep 0.3", "echo done; sleep 0.3"}) {
    SCOPED_TRACE(script);
    TestApp app;
    auto page = std::make_shared<AskingPage>();
    page->app = &app;
    ASSERT_EQ(call(app, "pty_spawn", SpawnRequest{.id = "e", .args = {"-c", script}}.json(), page).text, "null");
    ASSERT_TRUE(page->wait_exit(1));
    EXPECT_EQ(page->asked.load(), 1);
    EXPECT_EQ(page->alive_at_exit, "false");
  }
}

}  // namespace
