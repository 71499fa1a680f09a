/*
 * Checks parse_call_args against the JSON library and its own limits. Values nested deeper than
 * kMaxArgsDepth are refused with a message naming the top-level key that holds them. Accepted text
 * must dump exactly as Json::parse dumps it. Lone surrogates and cut-off text get their own
 * messages, and text over kMaxCallBytes is refused by size. Payload::find is then checked on a
 * very wide object and on payloads that are not objects.
 */
#include "web/call_args.h"

#include <gtest/gtest.h>

#include <string>

#include "desk/invoke.h"

namespace {

using desk::Json;
using desk::detail::kMaxArgsDepth;
using desk::detail::parse_call_args;

// Builds `depth` opens, then `inner`, then `depth` closes; for example nested(2, "[", "]") gives
// "[[1]]".
std::string nested(size_t depth, const std::string& open, const std::string& close, const std::string& inner = "1") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

// Every case nests 100,000 levels. When the deep value sits under a top-level key, the message
// names that key; when the whole text is the deep array, it names none.
TEST(CallArgs, RefusesDeepValuesBeforeAnythingWalksThem) {
  const std::string deep = "nested deeper than " + std::to_string(kMaxArgsDepth) + " levels";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"path":"/r","files":)" + nested(100'000, "[", "]") + "}",
       "invalid args `files` for command `git_stage`: " + deep},
      {R"({"path":)" + nested(100'000, R"({"a":)", "}") + "}", "invalid args `path` for command `git_stage`: " + deep},
      {nested(100'000, "[", "]"), "invalid args for command `git_stage`: " + deep},
      // Unclosed: refused on depth, not on the missing end.
      {R"({"args":)" + std::string(100'000, '['), "invalid args `args` for command `git_stage`: " + deep},
  };
  for (const Case& c : cases) {
    auto parsed = parse_call_args("git_stage", c.text);
    // The expected message is printed on failure, so a case that was wrongly accepted shows which
    // one it was.
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error(), c.error);
  }
  // The whole argument object counts as one level.
  auto deepest = parse_call_args("x", R"({"k":)" + nested(kMaxArgsDepth - 1, "[", "]") + "}");
  ASSERT_TRUE(deepest) << deepest.error();
  EXPECT_FALSE(parse_call_args("x", R"({"k":)" + nested(kMaxArgsDepth, "[", "]") + "}"));
}

TEST(CallArgs, ReadsValuesAsTheLibraryDoes) {
  const char* texts[] = {
      R"({"path":"/r","files":["a","b"],"n":-3,"u":18446744073709551615,"f":1.5,"t":true,"z":null,"o":{"x":[{}]}})",
      R"({"a":1,"b":2,"a":{"deep":[3]}})",  // a repeated key keeps its place and takes the last value
      R"([1,{"k":"v","k":"w"}])",
      R"("text")",
      "{}",
  };
  for (const char* text : texts) {
    auto parsed = parse_call_args("x", text);
    ASSERT_TRUE(parsed) << text;
    // Comparing against the library's own dump pins down key order, the largest unsigned 64-bit
    // number, null and the last-wins rule for repeated keys.
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump()) << text;
  }
  auto broken = parse_call_args("echo", R"({"text":"a\ud800b"})");
  ASSERT_FALSE(broken);
  // A lone surrogate gets a message that quotes its escape; text that simply ends early gets the
  // bare message below with no detail.
  EXPECT_EQ(broken.error(), "the arguments of echo are not JSON: a string holds a lone UTF-16 surrogate (\\ud800)");
  auto cut = parse_call_args("echo", R"({"text":)");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "the arguments of echo are not JSON");
}

TEST(CallArgs, ManyKeysAreReadAndFound) {
  constexpr int kKeys = 200'000;
  std::string text = "{";
  // Keys run from k0 to k199999, each holding its own index, and "path" comes last; "k200000"
  // never exists because the loop stops at kKeys - 1.
  for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("path":"/last"})";
  auto parsed = parse_call_args("git_status", text);
  ASSERT_TRUE(parsed) << parsed.error();
  desk::Payload payload(std::move(*parsed));
  ASSERT_NE(payload.find("path"), nullptr);
  EXPECT_EQ(*payload.find("path"), "/last");
  ASSERT_NE(payload.find("k123456"), nullptr);
  EXPECT_EQ(*payload.find("k123456"), 123456);
  EXPECT_EQ(payload.find("k200000"), nullptr);
  // A copy (the worker's) finds the same values in its own object.
  desk::Payload copy = payload;
  // find on the copy returns a pointer into the copy's own object, at its last member "path", not
  // into the original.
  EXPECT_EQ(copy.find("path"), &copy.json().back());
}

TEST(CallArgs, PayloadsThatAreNoObjectHaveNoKeys) {
  // An array holding "path", a byte payload and a plain string all have no keys, so each lookup
  // gives nullptr.
  EXPECT_EQ(desk::Payload(Json::array({"path"})).find("path"), nullptr);
  EXPECT_EQ(desk::Payload(std::vector<uint8_t>{'{', '}'}).find("path"), nullptr);
  EXPECT_EQ(desk::Payload(Json("path")).find("path"), nullptr);
}

TEST(CallArgs, AbsurdSizesAreRefusedUnread) {
  // The text is kMaxCallBytes plus the wrapping characters, so it is just over the limit; the
  // message reports the whole text size.
  std::string text = R"({"text":")" + std::string(desk::detail::kMaxCallBytes, 'x') + "\"}";
  auto parsed = parse_call_args("write_file", text);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), "invalid args for command `write_file`: " + std::to_string(text.size()) +
                                " bytes, more than the " + std::to_string(desk::detail::kMaxCallBytes) +
                                " a call may carry");
}

}  // namespace
