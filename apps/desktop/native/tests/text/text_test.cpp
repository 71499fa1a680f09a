#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "text/text.h"

TEST(LossyUtf8, ReplacesEachInvalidSequence) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},  // cut short at the end
      {"\xE2\x82"
       "x",
       "\xEF\xBF\xBD"
       "x"},                                                     // one replacement for the maximal subpart
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogates are not UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // Around the eight-byte steps over ASCII: faults just before, on and after a word's edge.
      {"1234567\xFF", "1234567\xEF\xBF\xBD"},
      {"12345678\xFF"
       "9",
       "12345678\xEF\xBF\xBD"
       "9"},
      {"1234567\xC3\xA9"
       "0123456789abcdef",
       "1234567\xC3\xA9"
       "0123456789abcdef"},
      {"0123456789abcdef\xE2\x82", "0123456789abcdef\xEF\xBF\xBD"},
      {"\xFF"
       "0123456789abcdef\xFF",
       "\xEF\xBF\xBD"
       "0123456789abcdef\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::lossy_utf8(c.in), c.out) << c.in;
}

TEST(TrimSpace, UnicodeWhiteSpace) {
  using vorn::trim_space;
  EXPECT_EQ(trim_space("\xC2\xA0\t x \xE3\x80\x80\n"), "x");
  EXPECT_EQ(trim_space("\xE2\x80\x8B"
                       "x"),
            "\xE2\x80\x8B"
            "x");  // zero-width space is not white space
  EXPECT_EQ(trim_space(" \v\f "), "");
  // Bytes that are not UTF-8 are no white space, even where they look like part of one.
  EXPECT_EQ(trim_space(" x\x80 "), "x\x80");
  EXPECT_EQ(trim_space("\xE2\x80 x \x80\xA0"), "\xE2\x80 x \x80\xA0");
}

TEST(AfterPrefix, TheRestOnlyWhenTheTextStartsWithThePrefix) {
  struct Case {
    std::string_view text, prefix;
    std::optional<std::string_view> rest;
  } cases[] = {
      {"# branch.head main", "# branch.head ", "main"},
      {"refs/heads/", "refs/heads/", ""},
      {"refs/heads/refs/heads/x", "refs/heads/", "refs/heads/x"},  // cut once
      {"anything", "", "anything"},
      {"", "", ""},
      {"", "x", std::nullopt},
      {"refs/remote", "refs/remotes/", std::nullopt},  // shorter than the prefix
      {"HEAD abc", "branch ", std::nullopt},
      {" worktree /a", "worktree ", std::nullopt},  // only at the start
      {"Worktree /a", "worktree ", std::nullopt},   // case counts
      {std::string_view("a\0b", 3), std::string_view("a\0", 2), "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::after_prefix(c.text, c.prefix), c.rest) << c.text << " / " << c.prefix;
}

TEST(OsErrorText, NamesDescriptionAndNumber) {
  EXPECT_EQ(vorn::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(vorn::os_error_text(EACCES), "Permission denied (os error 13)");
}
