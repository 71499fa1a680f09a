// What a terminal keeps of its output, and how a terminal nobody watches is read.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/terminal_page.h"
#include "terminals/output.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::ChannelRecorder;
using vorn::testing::TerminalPage;
using vorn::testing::TestApp;
using namespace std::chrono_literals;

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(OutputHistory, StaysBoundedAndStartsAtALineWhenTrimmed) {
  std::vector<unsigned char> history;
  const std::string line(99, 'x');
  std::size_t written = 0;
  for (int i = 0; written < 3 * vorn::kHistoryBytes; ++i) {
    std::string numbered = std::to_string(i) + line + "\n";
    vorn::keep_output(history, bytes_of(numbered));
    written += numbered.size();
    ASSERT_LE(history.size(), vorn::kHistoryBytes + vorn::kHistorySlack);
  }
  EXPECT_GE(history.size(), vorn::kHistoryBytes - 4096);
  // The front is the start of a whole line, and the end is the last line written.
  std::string kept(history.begin(), history.end());
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(kept[0], 'x');
  EXPECT_EQ(kept.back(), '\n');
  EXPECT_EQ(vorn::tail_of(history).size(), vorn::kTailBytes);
}

TEST(OutputHistory, ALongLineWithoutBreaksIsCutAtTheBound) {
  std::vector<unsigned char> history;
  const std::string block(vorn::kHistorySlack, 'y');
  for (int i = 0; i < 12; ++i) vorn::keep_output(history, bytes_of(block));
  EXPECT_EQ(history.size(), vorn::kHistoryBytes);
}

TEST(ReadPace, LetsABurstThroughThenSpreadsReadsAtTheRate) {
  using Clock = vorn::ReadPace::Clock;
  const auto start = Clock::time_point{};
  const double rate = static_cast<double>(vorn::kUnwatchedBytesPerSecond);
  struct Step {
    std::size_t bytes;
    double at_seconds;
    double expected_wait;  // seconds
  };
  // A burst's worth goes at once; past it each read waits its share; an idle stretch refills.
  const Step steps[] = {
      {vorn::kUnwatchedBurstBytes, 0.0, 0.0},
      {16384, 0.0, 16384 / rate},
      {16384, 16384 / rate, 16384 / rate},
      {1024, 100.0, 0.0},
  };
  vorn::ReadPace pace(start);
  for (const Step& step : steps) {
    auto now = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step.at_seconds));
    double wait = std::chrono::duration<double>(pace.after_read(step.bytes, now)).count();
    EXPECT_NEAR(wait, step.expected_wait, 1e-6) << step.bytes << " bytes at " << step.at_seconds << " s";
  }
}

// A flood nobody watches is held back, and watching it again lets it run out at once.
TEST(ReadPace, AnUnwatchedFloodWaitsUntilItIsWatched) {
  TestApp app;
  TerminalPage page{app};
  // Held until it is told to go, so the page's word comes before the flood.
  ASSERT_EQ(page.spawn({.id = "f", .args = {"-c", "read go; head -c 2000000 /dev/zero | tr '\\0' 'z'"}}).text, "null");
  ASSERT_EQ(page.cmd("pty_watch", {{"id", "f"}, {"watched", false}}).text, "null");
  page.write("f", "go\r");
  // At the unwatched rate two megabytes take about a minute, however idle the machine.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(page.cmd("pty_alive", {{"id", "f"}}).text, "true");
  ASSERT_EQ(page.cmd("pty_watch", {{"id", "f"}, {"watched", true}}).text, "null");
  EXPECT_TRUE(page.sink->wait_exit(1, std::chrono::seconds(60)));
}

TEST(ReadPace, WatchingAnUnknownIdDoesNothingAndTheFlagIsABoolean) {
  TestApp app;
  auto sink = std::make_shared<ChannelRecorder>();
  EXPECT_EQ(call(app, "pty_watch", Json{{"id", "none"}, {"watched", true}}, sink).text, "null");
  auto wrong = call(app, "pty_watch", Json{{"id", "none"}, {"watched", 1}}, sink);
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.text,
            "invalid args `watched` for command `pty_watch`: invalid type: integer `1`, expected a boolean");
}

}  // namespace
