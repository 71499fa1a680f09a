// Escape sequences too long for any use are cut out of a terminal's output; everything else passes
// unchanged, however the output is split into reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_app.h"
#include "terminals/sequence_cut.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::ChannelRecorder;
using vorn::testing::decode;
using vorn::testing::TestApp;

std::string run(vorn::SequenceCut& cut, const std::string& chunk) {
  auto out = cut.filter({reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()});
  return {out.begin(), out.end()};
}

// The output for `input` in one read, checked against the same input read one byte at a time.
std::string cut_of(const std::string& input, size_t limit) {
  vorn::SequenceCut whole(limit), bytewise(limit);
  std::string at_once = run(whole, input);
  std::string by_byte;
  for (char c : input) by_byte += run(bytewise, std::string(1, c));
  EXPECT_EQ(at_once, by_byte) << "split into single bytes: " << input;
  return at_once;
}

TEST(SequenceCut, PassesWhatEndsWithinTheLimitDropsWhatDoesNot) {
  const std::string big(20, 'x');  // over the limit of 16 below
  struct Case {
    const char* what;
    std::string input;
    std::string want;
  } cases[] = {
      {"plain text and UTF-8", "plain \xc2\xa9 caf\xc3\xa9\r\n", "plain \xc2\xa9 caf\xc3\xa9\r\n"},
      {"short CSI and OSC", "a\x1b[1;31mb\x1b]0;t\x07" "c", "a\x1b[1;31mb\x1b]0;t\x07" "c"},
      {"short DCS ended by ST", "\x1bPq#0\x1b\\z", "\x1bPq#0\x1b\\z"},
      {"long OSC ended by BEL", "a\x1b]0;" + big + "\x07" "b", "ab"},
      {"long OSC ended by ST", "a\x1b]2;" + big + "\x1b\\b", "ab"},
      {"long DCS: BEL is data there", "a\x1bP" + big + "\x07" + big + "\x1b\\b", "ab"},
      {"long APC, PM and SOS", "\x1b_" + big + "\x1b\\1\x1b^" + big + "\x1b\\2\x1bX" + big + "\x1b\\3", "123"},
      {"long CSI", "a\x1b[" + std::string(30, '1') + "mb", "ab"},
      {"UTF-8 C1 OSC and ST", "a\xc2\x9d" "0;" + big + "\xc2\x9c" "b\xc2\x9d" "0;t\xc2\x9c", "ab\xc2\x9d" "0;t\xc2\x9c"},
      {"CAN ends a long one", "a\x1b]0;" + big + "\x18" "b", "ab"},
      {"ESC ends a long one and starts the next", "a\x1b]0;" + big + "\x1b[1mb", "a\x1b[1mb"},
      {"an unfinished short string passes when ESC ends it", "\x1b]0;t\x1b[2Jb", "\x1b]0;t\x1b[2Jb"},
      {"other escapes and a lone ESC pair", "\x1b" "7\x1b(B\x1b\x1b[m", "\x1b" "7\x1b(B\x1b\x1b[m"},
      {"exactly at the limit passes", "\x1b]0;" + std::string(11, 'x') + "\x07", "\x1b]0;" + std::string(11, 'x') + "\x07"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_of(c.input, 16), c.want) << c.what;
}

TEST(SequenceCut, HoldsAnUnfinishedSequenceForTheNextRead) {
  vorn::SequenceCut cut(16);
  EXPECT_EQ(run(cut, "a\x1b]0;ti"), "a");
  EXPECT_EQ(run(cut, "tle\x07" "b\xc2"), "\x1b]0;title\x07" "b");
  EXPECT_EQ(run(cut, "\xa9"), "\xc2\xa9");
  EXPECT_EQ(run(cut, "\x1b]0;" + std::string(40, 'x')), "");
  EXPECT_EQ(run(cut, std::string(40, 'x')), "");  // still inside the one being dropped
  EXPECT_EQ(run(cut, "\x07" "after"), "after");
}

// A real terminal whose program prints a 4 MiB title and a 4 MiB DCS between two lines.
TEST(SequenceCut, TerminalOutputLosesOnlyTheLongSequences) {
  TestApp app;
  auto sink = std::make_shared<ChannelRecorder>();
  const std::string script =
      "printf 'before\\n\\033]0;short\\007\\033]0;'; head -c 4194304 /dev/zero | tr '\\000' x;"
      "printf '\\007\\033P'; head -c 4194304 /dev/zero | tr '\\000' y; printf '\\033\\\\after\\n'";
  Json payload = {{"id", "long-1"}, {"cwd", "/"},  {"program", "/bin/sh"},           {"args", {"-c", script}},
                  {"cols", 80},     {"rows", 24}, {"onEvent", "__CHANNEL__:1"}};
  ASSERT_EQ(call(app, "pty_spawn", payload, sink).text, "null");
  ASSERT_TRUE(sink->wait_exit(1, std::chrono::seconds(120)));
  std::string out;
  for (const std::string& m : sink->of(1)) {
    Json j = Json::parse(m);
    if (j["type"] == "Data") out += decode(j["b64"].get<std::string>());
  }
  EXPECT_EQ(out, "before\r\n\x1b]0;short\x07" "after\r\n");
}

}  // namespace
