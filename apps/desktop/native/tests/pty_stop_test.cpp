/*
 * Checks that stop_all_sessions ends many busy terminals at once and that nothing outlives them:
 * no child processes, no reader threads, no extra file descriptors. Threads and descriptors are
 * counted from /proc before a TestApp exists. Terminals are then spawned through the pty_spawn
 * command, each is awaited until it streams output, and all are stopped together. The counts are
 * compared once the app has been destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pty_test_support.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::ChannelRecorder;
using vorn::testing::TestApp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Counts the entries of a folder; on /proc/self/fd that is the number of open descriptors, so
// equal counts before and after mean none leaked.
size_t entries(const char* dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Threads that carry the process's own name, as the unnamed reader threads do. GLib's named
// threads (pool, gmain, gdbus) are left out: an idle pool thread left by an earlier test of the
// same process may end at any moment.
size_t unnamed_threads() {
  // A comm file holds the thread's name on its first line.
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
    // The name in parentheses may hold spaces or ')', so the last ')' is used and two characters
    // skipped: "1234 (yes) S 999 ..." leaves "S 999 ...", giving state S and parent 999.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self) ++n;
  }
  return n;
}

// Polls every 10 ms; false once the limit passes without done holding.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 5s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(PtyStop, StopAllEndsBusyTerminalsLeavingNothingBehind) {
  // Baselines are taken before the app exists, so everything it starts is counted as extra.
  const size_t threads_before = unnamed_threads();
  const size_t fds_before = entries("/proc/self/fd");
  ASSERT_EQ(children(), 0u);
  // Each terminal runs yes, which writes without pause, so the stop meets terminals that are busy.
  constexpr int kTerminals = 32;
  {
    TestApp app;
    auto sink = std::make_shared<ChannelRecorder>();
    for (int i = 0; i < kTerminals; ++i) {
      Json payload = {{"id", "t" + std::to_string(i)},
                      {"cwd", "/"},
                      {"program", "/usr/bin/yes"},
                      {"args", {"busy terminal"}},
                      {"cols", 80},
                      {"rows", 24},
                      {"onEvent", "__CHANNEL__:" + std::to_string(i)}};
      ASSERT_EQ(call(app, "pty_spawn", payload, sink).text, "null");
    }
    // A first message on every channel shows all terminals are running and streaming before the
    // stop.
    ASSERT_TRUE(eventually([&] {
      for (int i = 0; i < kTerminals; ++i)
        if (sink->of(static_cast<uint32_t>(i)).empty()) return false;
      return true;
    }));
    EXPECT_EQ(Json::parse(call(app, "pty_running", Json::object()).text).size(), size_t{kTerminals});

    auto start = std::chrono::steady_clock::now();
    vorn::stop_all_sessions(app.ptys());
    // Stopping all 32 must finish in under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(children(), 0u);  // killed and reaped
    EXPECT_EQ(call(app, "pty_running", Json::object()).text, "[]");
    vorn::stop_all_sessions(app.ptys());  // a second stop finds nothing

    for (int i = 0; i < kTerminals; ++i) {
      ASSERT_TRUE(sink->wait_exit(static_cast<uint32_t>(i)));
      auto messages = sink->of(static_cast<uint32_t>(i));
      // Exactly one Exit with a null code per terminal.
      EXPECT_EQ(std::count(messages.begin(), messages.end(), R"({"type":"Exit","code":null})"), 1);
    }
  }
  // Reader threads end on their own once their terminal hangs up.
  EXPECT_TRUE(eventually([&] { return unnamed_threads() == threads_before; }))
      << unnamed_threads() << " threads, " << threads_before << " before";
  // Descriptors are compared after the app is destroyed, when its terminals' ends are closed.
  EXPECT_EQ(entries("/proc/self/fd"), fds_before);
}

}  // namespace
