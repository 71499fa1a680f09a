// Input into terminals whose programs read slowly or not at all: the caller never waits, the bytes
// keep their order, and an interrupt still ends the program. A call that waited on the program would
// never answer, as these programs do not read until the test lets them; the recorder's wait only
// guards against that hang.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_tree.h"
#include "support/terminal_page.h"
#include "terminals/input.h"

namespace vorn {
namespace {

using desk::Json;
using testing::Answer;
using testing::call;
using testing::TerminalPage;
using testing::TestApp;
using namespace std::chrono_literals;

std::string lines(size_t bytes) {
  std::string text;
  text.reserve(bytes);
  for (size_t i = 0; text.size() < bytes; ++i)
    text += std::string(static_cast<size_t>(60 + i % 19), 'a' + i % 26) + "\n";
  text.resize(bytes);
  return text;
}

TEST(PtyInput, APasteIntoAProgramThatNeverReadsHoldsNothingAndCtrlCStillEndsIt) {
  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "p", .program = "/bin/sleep", .args = {"600"}}).text, "null");

  Answer pasted = t.write("p", lines(1u << 20));
  ASSERT_EQ(pasted.answers, 1) << "the paste waited on the program";
  EXPECT_EQ(pasted.text, "null");
  for (auto [name, payload] : std::vector<std::pair<std::string, Json>>{
           {"pty_running", Json::object()},
           {"pty_alive", {{"id", "p"}}},
           {"pty_tail", {{"id", "p"}}},
           {"pty_resize", {{"id", "p"}, {"cols", 100}, {"rows", 30}}},
           {"pty_write", {{"id", "p"}, {"data", "typed while the paste waits\r"}}},
       }) {
    Answer answer = t.cmd(name, payload);
    ASSERT_EQ(answer.answers, 1) << name << " waited on the paste";
    EXPECT_TRUE(answer.ok) << name << ": " << answer.text;
  }

  // The queue is bounded; what it refuses leaves the terminal as it was.
  Answer refused = t.write("p", lines(kInputQueueBytes));
  ASSERT_EQ(refused.answers, 1) << "the refused write waited on the program";
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.text.starts_with("the terminal is not taking input: ")) << refused.text;

  Answer interrupted = t.write("p", "\x03");
  ASSERT_EQ(interrupted.answers, 1);
  EXPECT_EQ(interrupted.text, "null");
  EXPECT_TRUE(t.sink->wait_exit(1, 60s)) << "Ctrl+C did not end the program";
  EXPECT_EQ(call(app, "pty_alive", Json{{"id", "p"}}).text, "false");
}

TEST(PtyInput, APasteAndTheKeysTypedBehindItArriveWholeAndInOrder) {
  testing::TempTree tree;
  const std::string out = tree / "received";
  const std::string paste = lines(300u << 10);
  const std::vector<std::string> keys = {"k", "ey", "s\n"};
  size_t total = paste.size();
  for (const std::string& key : keys) total += key.size();

  TestApp app;
  TerminalPage t{app};
  const std::string go = tree / "go";
  // Raw, so the terminal passes every byte; nothing reads until the test makes the file `go`, after
  // every write has answered, so the paste piles up first.
  const std::string script = "stty raw -echo; echo ready; while [ ! -e '" + go +
                             "' ]; do sleep 0.05; done; exec head -c " + std::to_string(total) + " > '" + out + "'";
  ASSERT_EQ(t.spawn({.id = "r", .args = {"-c", script}}).text, "null");
  ASSERT_TRUE(t.wait_output("ready"));

  Answer pasted = t.write("r", paste);
  ASSERT_EQ(pasted.answers, 1) << "the paste waited on the program";
  EXPECT_EQ(pasted.text, "null");
  for (const std::string& key : keys) {
    Answer typed = t.write("r", key);
    ASSERT_EQ(typed.answers, 1) << "a key waited on the paste";
    EXPECT_EQ(typed.text, "null");
  }
  // Nothing writes after this: the reader's thread drains what waits.
  tree.file("go");
  ASSERT_TRUE(t.sink->wait_exit(1, 60s));
  EXPECT_EQ(testing::slurp(out), paste + "keys\n");
}

}  // namespace
}  // namespace vorn
