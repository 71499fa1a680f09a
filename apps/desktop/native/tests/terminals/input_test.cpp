// Input into terminals whose programs read slowly or not at all: the caller never waits, the bytes
// keep their order, and an interrupt still ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_tree.h"
#include "support/test_app.h"
#include "terminals/input.h"

namespace vorn {
namespace {

using desk::Json;
using testing::Answer;
using testing::call;
using testing::ChannelRecorder;
using testing::TestApp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Four times the 50 ms a command may take while a paste waits: the machine is shared.
constexpr auto kAnswerBound = 200ms;
// A write of MiBs copies its text a few times on the way in (more so under the sanitizers); one that
// waited on the program would not answer at all.
constexpr auto kBulkBound = 2s;

std::string lines(size_t bytes) {
  std::string text;
  text.reserve(bytes);
  for (size_t i = 0; text.size() < bytes; ++i)
    text += std::string(static_cast<size_t>(60 + i % 19), 'a' + i % 26) + "\n";
  text.resize(bytes);
  return text;
}

struct Terminal {
  TestApp& app;
  std::string id;
  std::shared_ptr<ChannelRecorder> sink = std::make_shared<ChannelRecorder>();

  Answer spawn(const std::string& program, std::vector<std::string> args) {
    Json payload = {{"id", id},   {"cwd", "/"}, {"program", program},        {"args", args},
                    {"cols", 80}, {"rows", 24}, {"onEvent", "__CHANNEL__:1"}};
    return call(app, "pty_spawn", payload, sink);
  }
  // The answer, and whether it came within the bound.
  std::pair<Answer, bool> timed(const std::string& name, Json payload, std::chrono::milliseconds bound = kAnswerBound) {
    desk::Payload whole(std::move(payload));
    auto start = Clock::now();
    Answer answer = call(app, name, whole, sink);
    return {answer, Clock::now() - start < bound};
  }
  std::pair<Answer, bool> write(const std::string& data) {
    return timed("pty_write", {{"id", id}, {"data", data}}, data.size() > 4096 ? kBulkBound : kAnswerBound);
  }
  std::string output() {
    std::string out;
    for (const std::string& m : sink->of(1)) {
      Json j = Json::parse(m);
      if (j["type"] == "Data") out += testing::decode(j["b64"].get<std::string>());
    }
    return out;
  }
};

TEST(PtyInput, APasteIntoAProgramThatNeverReadsHoldsNothingAndCtrlCStillEndsIt) {
  TestApp app;
  Terminal t{app, "p"};
  ASSERT_EQ(t.spawn("/bin/sleep", {"600"}).text, "null");

  auto [pasted, paste_quick] = t.write(lines(1u << 20));
  EXPECT_EQ(pasted.text, "null");
  EXPECT_TRUE(paste_quick) << "the paste waited on the program";
  for (auto [name, payload] : std::vector<std::pair<std::string, Json>>{
           {"pty_running", Json::object()},
           {"pty_alive", {{"id", "p"}}},
           {"pty_tail", {{"id", "p"}}},
           {"pty_resize", {{"id", "p"}, {"cols", 100}, {"rows", 30}}},
           {"pty_write", {{"id", "p"}, {"data", "typed while the paste waits\r"}}},
       }) {
    auto [answer, quick] = t.timed(name, payload);
    EXPECT_TRUE(answer.ok) << name << ": " << answer.text;
    EXPECT_TRUE(quick) << name << " waited on the paste";
  }

  // The queue is bounded; what it refuses leaves the terminal as it was.
  auto [refused, refused_quick] = t.write(lines(kInputQueueBytes));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.text.starts_with("the terminal is not taking input: ")) << refused.text;
  EXPECT_TRUE(refused_quick);

  auto [interrupted, interrupt_quick] = t.write("\x03");
  EXPECT_EQ(interrupted.text, "null");
  EXPECT_TRUE(interrupt_quick);
  EXPECT_TRUE(t.sink->wait_exit(1, 5s)) << "Ctrl+C did not end the program";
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
  Terminal t{app, "r"};
  // Raw, so the terminal passes every byte; the pause lets the paste pile up before anything reads.
  ASSERT_EQ(t.spawn("/bin/sh", {"-c", "stty raw -echo; echo ready; sleep 1; exec head -c " + std::to_string(total) +
                                          " > '" + out + "'"})
                .text,
            "null");
  for (int i = 0; i < 500 && t.output().find("ready") == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_NE(t.output().find("ready"), std::string::npos);

  auto [pasted, quick] = t.write(paste);
  EXPECT_EQ(pasted.text, "null");
  EXPECT_TRUE(quick);
  for (const std::string& key : keys) {
    auto [typed, typed_quick] = t.write(key);
    EXPECT_EQ(typed.text, "null");
    EXPECT_TRUE(typed_quick);
  }
  // Nothing writes after this: the reader's thread drains what waits.
  ASSERT_TRUE(t.sink->wait_exit(1, 20s));
  EXPECT_EQ(testing::slurp(out), paste + "keys\n");
}

}  // namespace
}  // namespace vorn
