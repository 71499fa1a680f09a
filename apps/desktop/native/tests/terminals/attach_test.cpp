// A view taking over a running terminal: the tail it is given and the stream after it, against real
// programs in real pseudo-terminals.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <sstream>
#include <thread>

#include "support/terminal_page.h"
#include "terminals/attach.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::channel_value;
using vorn::testing::decode;
using vorn::testing::TerminalPage;
using vorn::testing::TestApp;
using namespace std::chrono_literals;

const std::string kExit = R"({"type":"Exit","code":null})";

// A page that also takes a running terminal over on a channel of its own.
struct Page : TerminalPage {
  // The decoded tail, or nullopt when the answer is null.
  std::optional<std::string> attach(const std::string& id, uint32_t channel, int cols = 80, int rows = 24) {
    auto answer = cmd("pty_attach", {{"id", id}, {"cols", cols}, {"rows", rows}, {"onEvent", channel_value(channel)}});
    EXPECT_TRUE(answer.ok) << answer.text;
    Json tail = Json::parse(answer.text);
    if (tail.is_null()) return std::nullopt;
    return decode(tail.get<std::string>());
  }
  size_t exits(uint32_t channel) {
    auto list = sink->of(channel);
    return static_cast<size_t>(std::count(list.begin(), list.end(), kExit));
  }
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(PtyAttach, TheTailAndTheNewStreamJoinWithoutLossOrRepeat) {
  TestApp app;
  Page page{app};
  // Numbered lines as fast as the terminal takes them, then a wait for a line of input before the end.
  ASSERT_EQ(page.spawn({.id = "t",
                        .args = {"-c", "i=0; while [ $i -lt 20000 ]; do echo L$i; i=$((i+1)); done; read x; echo bye"}})
                .text,
            "null");
  ASSERT_TRUE(page.wait_output("L100\r\n", 1));
  auto tail = page.attach("t", 2);
  ASSERT_TRUE(tail);
  page.write("t", "\r");
  ASSERT_TRUE(page.sink->wait_exit(2));

  const std::string before = page.output(1);
  const std::string after = page.output(2);
  // Under the history's bound the new view is given everything the old one was sent, and no more.
  EXPECT_EQ(*tail, before);
  // Old stream then new stream is the whole output, each line once and in order.
  std::string all = before + after;
  std::istringstream lines(all);
  int expected = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[0] != 'L' || line.back() != '\r') continue;
    ASSERT_EQ(line, "L" + std::to_string(expected) + "\r");
    ++expected;
  }
  EXPECT_EQ(expected, 20000);
  EXPECT_TRUE(ends_with(after, "bye\r\n"));
  // The exit goes to the view that holds the terminal now, once.
  EXPECT_EQ(page.exits(2), 1u);
  EXPECT_EQ(page.exits(1), 0u);
}

// A new page gets far more than the tail the tiles read; the tail keeps its own size.
TEST(PtyAttach, TheHistoryReachesPastTheTailWhichKeepsItsSize) {
  TestApp app;
  Page page{app};
  ASSERT_EQ(
      page.spawn({.id = "h", .args = {"-c", "i=0; while [ $i -lt 5000 ]; do echo line-$i; i=$((i+1)); done"}}).text,
      "null");
  ASSERT_TRUE(page.sink->wait_exit(1));
  const std::string all = page.output(1);
  ASSERT_GT(all.size(), 2 * vorn::kTailBytes);
  auto history = page.attach("h", 2);
  ASSERT_TRUE(history);
  EXPECT_EQ(*history, all);
  auto tail = call(app, "pty_tail", Json{{"id", "h"}}, page.sink);
  EXPECT_EQ(decode(Json::parse(tail.text).get<std::string>()), all.substr(all.size() - vorn::kTailBytes));
}

TEST(PtyAttach, EveryTakeOverLeavesTheEarlierViewsWithoutOutput) {
  TestApp app;
  Page page{app};
  ASSERT_EQ(page.spawn({.id = "r", .args = {"-c", "while read line; do echo got-$line; done"}}).text, "null");
  for (uint32_t view = 2; view <= 4; ++view) {
    ASSERT_TRUE(page.attach("r", view));
    page.write("r", "v" + std::to_string(view) + "\r");
    ASSERT_TRUE(page.wait_output("got-v" + std::to_string(view), view));
  }
  for (uint32_t view = 1; view <= 3; ++view)
    EXPECT_EQ(page.output(view).find("got-v" + std::to_string(view + 1)), std::string::npos) << "view " << view;
}

TEST(PtyAttach, AnEndedTerminalGivesItsTailAndOneExitToTheNewView) {
  TestApp app;
  Page page{app};
  ASSERT_EQ(page.spawn({.id = "e", .args = {"-c", "echo last words"}}).text, "null");
  ASSERT_TRUE(page.sink->wait_exit(1));
  auto tail = page.attach("e", 2);
  ASSERT_TRUE(tail);
  EXPECT_EQ(*tail, "last words\r\n");
  ASSERT_TRUE(page.sink->wait_exit(2));
  EXPECT_EQ(page.sink->of(2), std::vector<std::string>{kExit});
  EXPECT_EQ(page.exits(1), 1u);
}

TEST(PtyAttach, AnUnknownOrKilledIdAnswersNull) {
  TestApp app;
  Page page{app};
  EXPECT_FALSE(page.attach("none", 1));
  ASSERT_EQ(page.spawn({.id = "k", .args = {"-c", "sleep 30"}}).text, "null");
  call(app, "pty_kill", Json{{"id", "k"}}, page.sink);
  EXPECT_FALSE(page.attach("k", 2));
}

// The terminal's size as its program would read it, or 0 x 0 for an unknown id.
std::pair<int, int> rows_cols(TestApp& app, const std::string& id) {
  auto read = vorn::with_session(app.ptys(), id, [](vorn::PtySession& session) {
    winsize size{};
    return ::ioctl(session.master.fd(), TIOCGWINSZ, &size) == 0 ? std::pair<int, int>(size.ws_row, size.ws_col)
                                                                : std::pair<int, int>(0, 0);
  });
  return read.value_or(std::pair<int, int>(0, 0));
}

// Claude and codex draw their screen again only when the size changes: a view of another size sets
// its own, and one of the same size sets the terminal a row short and then gives the row back. The
// program is checked for the change (the kernel signals only a changed size, and it ends where it
// began) and its last size: on a busy machine it may read the size only after the row is back.
TEST(PtyAttach, TheProgramSeesASizeChangeAndEndsAtTheViewsSize) {
  TestApp app;
  Page page{app};
  ASSERT_EQ(
      page.spawn({.id = "w",
                  .args = {"-c", "trap 'echo size $(stty size)' WINCH; echo ready; while :; do sleep 0.02; done"}})
          .text,
      "null");
  ASSERT_TRUE(page.wait_output("ready", 1));
  ASSERT_TRUE(page.attach("w", 2, 80, 24));
  for (int i = 0; i < 3000 && rows_cols(app, "w") != std::make_pair(24, 80); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(rows_cols(app, "w"), std::make_pair(24, 80)) << "the row given back";
  ASSERT_TRUE(page.wait_output("size 24 80\r\n", 2));
  EXPECT_TRUE(page.output(2) == "size 24 80\r\n" || page.output(2) == "size 23 80\r\nsize 24 80\r\n" ||
              page.output(2) == "size 24 80\r\nsize 24 80\r\n")
      << page.output(2);
  ASSERT_TRUE(page.attach("w", 3, 100, 30));
  EXPECT_EQ(rows_cols(app, "w"), std::make_pair(30, 100));
  EXPECT_TRUE(page.wait_output("size 30 100\r\n", 3));
  std::this_thread::sleep_for(vorn::kRedrawSettle * 2);
  EXPECT_TRUE(ends_with(page.output(3), "size 30 100\r\n")) << page.output(3);
  EXPECT_EQ(rows_cols(app, "w"), std::make_pair(30, 100)) << "no row taken from a view of another size";
}

}  // namespace
