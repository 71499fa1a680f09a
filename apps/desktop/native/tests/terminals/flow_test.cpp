// Flow control of a terminal's output: real programs in real pseudo-terminals, against a page that
// takes its messages only when the test lets it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "desk/seams.h"
#include "support/terminal_page.h"
#include "terminals/output.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::decode;
using vorn::testing::SpawnRequest;
using vorn::testing::TestApp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Readers may still send it while the process ends, so nothing here is destroyed at exit.
constexpr std::string_view kExit = R"({"type":"Exit","code":null})";

// A page whose handlers finish with a message only when the test consumes it; until then the
// message counts in its channel's backlog. A dropped channel is one the page has closed.
class SlowPage : public desk::detail::ChannelSink {
 public:
  void push(uint32_t channel, std::string text) override {
    {
      std::lock_guard lock(mutex_);
      if (text == kExit) exited_.insert(channel);
      if (dropped_.contains(channel)) return;
      backlog_[channel] += text.size();
      waiting_[channel].push_back(std::move(text));
    }
    changed_.notify_all();
  }
  size_t backlog(uint32_t channel) override {
    std::lock_guard lock(mutex_);
    return backlog_[channel];
  }
  void wait_backlog(uint32_t channel, size_t bytes, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return backlog_[channel] <= bytes; });
  }

  // Finishes with every waiting message of the channel; answers their decoded output.
  std::string consume(uint32_t channel) {
    std::deque<std::string> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(waiting_[channel]);
      backlog_[channel] = 0;
    }
    changed_.notify_all();
    std::string out;
    for (const std::string& m : taken) {
      if (m == kExit) continue;
      std::string bytes = decode(Json::parse(m)["b64"].get<std::string>());
      largest_ = std::max(largest_, bytes.size());
      out += bytes;
    }
    return out;
  }
  // The most output one consumed message carried.
  size_t largest() const { return largest_; }
  void drop(uint32_t channel) {
    {
      std::lock_guard lock(mutex_);
      dropped_.insert(channel);
      waiting_[channel].clear();
      backlog_[channel] = 0;
    }
    changed_.notify_all();
  }
  bool exited(uint32_t channel) {
    std::lock_guard lock(mutex_);
    return exited_.contains(channel);
  }
  bool wait_exit(uint32_t channel, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return exited_.contains(channel); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<uint32_t, std::deque<std::string>> waiting_;
  std::map<uint32_t, size_t> backlog_;
  std::set<uint32_t> dropped_;
  std::set<uint32_t> exited_;
  size_t largest_ = 0;  // the consuming thread's own
};

std::string ask(TestApp& app, const std::shared_ptr<SlowPage>& page, const std::string& command, const Json& args) {
  return call(app, command, args, page).text;
}

// Polls until `done` holds; the limit only guards against a hang, far past what a loaded machine takes.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 60s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

size_t threads() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A shell that writes 1 KiB pieces (no newline, so the terminal passes them unchanged) as fast as the
// terminal takes them, and records after each piece how much it has written (overwritten in place, at
// a fixed width, so a reader never finds the file empty) and its pid.
struct CountingWriter {
  fs::path dir;
  explicit CountingWriter(const std::string& name)
      : dir(fs::temp_directory_path() / ("vorn-flow-" + name + "-" + std::to_string(getpid()))) {
    fs::create_directories(dir);
  }
  ~CountingWriter() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  Json spawn_args(const std::string& id, uint32_t channel) const {
    const std::string script =
        "echo $$ > \"$2\"; piece=$(printf '%01024d' 0); n=0; "
        "while :; do printf %s \"$piece\"; n=$((n+1024)); printf '%020d' $n 1<>\"$1\"; done";
    return SpawnRequest{
        .id = id, .args = {"-c", script, "sh", (dir / "count").string(), (dir / "pid").string()}, .channel = channel}
        .json();
  }
  // Until the first piece is out the file may not exist yet.
  size_t written() const {
    for (int tries = 0; tries < 20; ++tries) {
      std::ifstream in(dir / "count");
      size_t n = 0;
      if (in >> n) return n;
      std::this_thread::sleep_for(1ms);
    }
    return 0;
  }
  pid_t pid() const {
    std::ifstream in(dir / "pid");
    pid_t p = 0;
    in >> p;
    return p;
  }
  // Whether the kernel has put the writer to sleep in a write to the terminal. A count that merely
  // holds still may be a writer a busy machine has not scheduled.
  bool asleep_in_write() const {
    pid_t p = pid();
    if (p <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto paren = line.rfind(") ");
    if (paren == std::string::npos || line.substr(paren + 2, 1) != "S") return false;
    std::ifstream wchan("/proc/" + std::to_string(p) + "/wchan");
    std::string where;
    wchan >> where;
    return where == "wait_woken" || where.find("tty_write") != std::string::npos;
  }
  // Waits until the writer sleeps in its write and its count holds still: it is blocked. Answers the count.
  size_t until_blocked() const {
    size_t last = written();
    auto still_since = std::chrono::steady_clock::now();
    auto end = still_since + 120s;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
      size_t now = written();
      if (now != last) {
        last = now;
        still_since = std::chrono::steady_clock::now();
      } else if (last > 0 && std::chrono::steady_clock::now() - still_since > 400ms && asleep_in_write() &&
                 written() == last) {
        return last;
      }
    }
    ADD_FAILURE() << "the writer never blocked; it wrote " << last << " bytes";
    return last;
  }
};

// What the reader may have taken in before it stopped: the high mark in raw bytes (Base64 makes four
// characters of three bytes) plus the read that crossed it; the terminal's own buffer comes on top.
constexpr size_t kReadAheadBytes = vorn::kHighWaterBytes / 4 * 3 + vorn::kReadBytes;
constexpr size_t kKernelSlack = 512u << 10;

TEST(PtyFlow, AReaderOverItsHighMarkStopsAndTheWriterBlocksUntilThePageCatchesUp) {
  // Declared first so that the child has ended before its folder goes.
  CountingWriter writer("block");
  TestApp app;
  auto page = std::make_shared<SlowPage>();
  ASSERT_EQ(ask(app, page, "pty_spawn", writer.spawn_args("w", 1)), "null");

  size_t blocked_at = writer.until_blocked();
  EXPECT_GT(page->backlog(1), vorn::kHighWaterBytes);
  EXPECT_GE(blocked_at, kReadAheadBytes - vorn::kReadBytes - 64 * 1024);
  EXPECT_LE(blocked_at, kReadAheadBytes + kKernelSlack);

  // The table answers while the reader waits, input included: the reader waits until the page takes
  // its messages, which it does only after these answers, so a call that waited would not answer.
  EXPECT_EQ(ask(app, page, "pty_alive", {{"id", "w"}}), "true");
  EXPECT_EQ(ask(app, page, "pty_running", Json::object()), R"(["w"])");
  std::string tail = ask(app, page, "pty_tail", {{"id", "w"}});
  EXPECT_NE(tail, "null");
  EXPECT_NE(tail, "");
  EXPECT_EQ(ask(app, page, "pty_write", {{"id", "w"}, {"data", "typed"}}), "null");

  // Everything the page takes is what the child wrote, and taking it lets the child go on.
  std::string got = page->consume(1);
  EXPECT_EQ(got.find_first_not_of('0'), std::string::npos);
  ASSERT_TRUE(eventually([&] { return writer.written() > blocked_at + 256 * 1024; }))
      << writer.written() << " bytes after the page caught up, " << blocked_at << " before";
  size_t again = writer.until_blocked();
  EXPECT_LE(again - blocked_at, kReadAheadBytes + kKernelSlack);
}

TEST(PtyFlow, CtrlCReachesAWriterBlockedBehindTheBacklogAndExitFollowsTheOutput) {
  // Declared first so that the child has ended before its folder goes.
  CountingWriter writer("interrupt");
  TestApp app;
  auto page = std::make_shared<SlowPage>();
  ASSERT_EQ(ask(app, page, "pty_spawn", writer.spawn_args("w", 1)), "null");
  writer.until_blocked();
  pid_t child = writer.pid();
  ASSERT_GT(child, 0);

  // Answered while the writer is still blocked behind the backlog the page has not taken.
  EXPECT_EQ(ask(app, page, "pty_write", {{"id", "w"}, {"data", "\x03"}}), "null");
  ASSERT_TRUE(eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    return line.empty() || line.find(") Z ") != std::string::npos;  // gone, or a zombie
  })) << "the interrupted child still runs";

  // The end waits behind the output the page has not taken yet, then comes after all of it.
  EXPECT_FALSE(page->exited(1));
  std::string rest;
  ASSERT_TRUE(eventually([&] {
    rest += page->consume(1);
    return page->exited(1);
  }));
  EXPECT_EQ(ask(app, page, "pty_alive", {{"id", "w"}}), "false");
}

// Removing a session wakes its reader, which then drops what the page cannot take, ends with the
// terminal and still says Exit.
TEST(PtyFlow, RemovingASessionWakesItsBlockedReader) {
  struct Case {
    const char* how;
    void (*remove)(TestApp&, const std::shared_ptr<SlowPage>&);
  } cases[] = {
      {"pty_kill",
       [](TestApp& app, const std::shared_ptr<SlowPage>& page) {
         EXPECT_EQ(ask(app, page, "pty_kill", {{"id", "w"}}), "null");
       }},
      {"stop_all_sessions",
       [](TestApp& app, const std::shared_ptr<SlowPage>&) { vorn::stop_all_sessions(app.ptys()); }},
      {"a spawn under the same id",
       [](TestApp& app, const std::shared_ptr<SlowPage>& page) {
         EXPECT_EQ(ask(app, page, "pty_spawn", SpawnRequest{.id = "w", .program = "/bin/true", .channel = 2}.json()),
                   "null");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const size_t before = threads();
    {
      CountingWriter writer("remove");
      TestApp app;
      auto page = std::make_shared<SlowPage>();
      ASSERT_EQ(ask(app, page, "pty_spawn", writer.spawn_args("w", 1)), "null");
      writer.until_blocked();
      EXPECT_FALSE(page->exited(1));
      c.remove(app, page);
      EXPECT_TRUE(page->wait_exit(1, 60s)) << "no Exit after the removal";
      EXPECT_LE(page->backlog(1), vorn::kHighWaterBytes + 2 * vorn::kReadBytes);
    }
    EXPECT_TRUE(eventually([&] { return threads() <= before; })) << threads() << " threads, " << before << " before";
  }
}

TEST(PtyFlow, AChannelThePageDroppedNeverHoldsTheSessionBack) {
  // Declared first so that the child has ended before its folder goes.
  CountingWriter writer("dropped");
  TestApp app;
  auto page = std::make_shared<SlowPage>();
  ASSERT_EQ(ask(app, page, "pty_spawn", writer.spawn_args("w", 1)), "null");
  size_t blocked_at = writer.until_blocked();

  page->drop(1);
  ASSERT_TRUE(eventually([&] { return writer.written() > blocked_at + 4 * kReadAheadBytes; }))
      << writer.written() << " bytes written after the drop, " << blocked_at << " before";
  EXPECT_EQ(ask(app, page, "pty_running", Json::object()), R"(["w"])");
  // The tail follows the output a later view would replay.
  std::string tail = decode(Json::parse(ask(app, page, "pty_tail", {{"id", "w"}})).get<std::string>());
  EXPECT_EQ(tail, std::string(vorn::kTailBytes, '0'));
}

TEST(PtyFlow, AConsumerThatKeepsUpGetsEveryByteInOrder) {
  TestApp app;
  auto page = std::make_shared<SlowPage>();
  constexpr int kLines = 2'000'000;  // about 15 MiB: the reader stops and resumes several times
  SpawnRequest seq{.id = "seq", .program = "/usr/bin/seq", .args = {"1", std::to_string(kLines)}};
  ASSERT_EQ(ask(app, page, "pty_spawn", seq.json()), "null");
  std::string got;
  size_t peak = 0;
  // A hang guard: idle, the visits below take some seconds.
  auto end = std::chrono::steady_clock::now() + 240s;
  while (!page->exited(1) && std::chrono::steady_clock::now() < end) {
    // Slower than the terminal: the reader reaches its high mark between two visits.
    std::this_thread::sleep_for(300ms);
    peak = std::max(peak, page->backlog(1));
    got += page->consume(1);
  }
  got += page->consume(1);
  ASSERT_TRUE(page->exited(1));
  EXPECT_GT(peak, vorn::kHighWaterBytes);
  EXPECT_LE(peak, vorn::kHighWaterBytes + 2 * vorn::kReadBytes);
  // The terminal hands over at most 4095 bytes per read; a message takes what is ready after it.
  EXPECT_GT(page->largest(), 4095u);
  EXPECT_LE(page->largest(), vorn::kReadBytes);
  std::string want;
  want.reserve(got.size());
  for (int i = 1; i <= kLines; ++i) want.append(std::to_string(i)).append("\r\n");
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the output differs from seq's, first at byte "
                           << std::distance(got.begin(), std::mismatch(got.begin(), got.end(), want.begin()).first);
}

}  // namespace
