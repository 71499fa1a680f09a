// Escape sequences too long for any use are cut out of a terminal's output; everything else passes
// unchanged, however the output is split into reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/terminal_page.h"
#include "terminals/sequence_cut.h"

namespace {

using vorn::testing::TerminalPage;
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
      // Octal escapes: ESC is \033, BEL \007, CAN \030, and \302\235 / \302\234 the UTF-8 of OSC / ST.
      {"plain text and UTF-8", "plain \302\251 caf\303\251\r\n", "plain \302\251 caf\303\251\r\n"},
      {"short CSI and OSC", "a\033[1;31mb\033]0;t\007c", "a\033[1;31mb\033]0;t\007c"},
      {"short DCS ended by ST", "\033Pq#0\033\\z", "\033Pq#0\033\\z"},
      {"long OSC ended by BEL", "a\033]0;" + big + "\007b", "ab"},
      {"long OSC ended by ST", "a\033]2;" + big + "\033\\b", "ab"},
      {"long DCS: BEL is data there", "a\033P" + big + "\007" + big + "\033\\b", "ab"},
      {"long APC, PM and SOS", "\033_" + big + "\033\\1\033^" + big + "\033\\2\033X" + big + "\033\\3", "123"},
      {"long CSI", "a\033[" + std::string(30, '1') + "mb", "ab"},
      {"UTF-8 C1 OSC and ST", "a\302\2350;" + big + "\302\234b\302\2350;t\302\234", "ab\302\2350;t\302\234"},
      {"CAN ends a long one", "a\033]0;" + big + "\030b", "ab"},
      {"ESC ends a long one and starts the next", "a\033]0;" + big + "\033[1mb", "a\033[1mb"},
      {"an unfinished short string passes when ESC ends it", "\033]0;t\033[2Jb", "\033]0;t\033[2Jb"},
      {"other escapes and a lone ESC pair", "\0337\033(B\033\033[m", "\0337\033(B\033\033[m"},
      {"exactly at the limit passes", "\033]0;" + std::string(11, 'x') + "\007",
       "\033]0;" + std::string(11, 'x') + "\007"},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_of(c.input, 16), c.want) << c.what;
}

TEST(SequenceCut, HoldsAnUnfinishedSequenceForTheNextRead) {
  vorn::SequenceCut cut(16);
  EXPECT_EQ(run(cut, "a\033]0;ti"), "a");
  EXPECT_EQ(run(cut, "tle\007b\302"), "\033]0;title\007b");
  EXPECT_EQ(run(cut, "\251"), "\302\251");
  EXPECT_EQ(run(cut, "\033]0;" + std::string(40, 'x')), "");
  EXPECT_EQ(run(cut, std::string(40, 'x')), "");  // still inside the one being dropped
  EXPECT_EQ(run(cut, "\007after"), "after");
}

// A real terminal whose program prints a 4 MiB title and a 4 MiB DCS between two lines.
TEST(SequenceCut, TerminalOutputLosesOnlyTheLongSequences) {
  TestApp app;
  TerminalPage page{app};
  const std::string script =
      "printf 'before\\n\\033]0;short\\007\\033]0;'; head -c 4194304 /dev/zero | tr '\\000' x;"
      "printf '\\007\\033P'; head -c 4194304 /dev/zero | tr '\\000' y; printf '\\033\\\\after\\n'";
  ASSERT_EQ(page.spawn({.id = "long-1", .args = {"-c", script}}).text, "null");
  ASSERT_TRUE(page.sink->wait_exit(1, std::chrono::seconds(120)));
  EXPECT_EQ(page.output(), "before\r\n\033]0;short\007after\r\n");
}

}  // namespace
