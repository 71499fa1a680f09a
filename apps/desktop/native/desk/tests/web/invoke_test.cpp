/*
 * Checks three things. A Resolver answers its ReplySlot only once, however many copies it has, and
 * replaces invalid UTF-8 with U+FFFD when it serialises. Invoke::channel turns a "__CHANNEL__:ID"
 * handle into a sender that pushes dumped JSON to a ChannelSink under that id. A byte Payload
 * shows an empty object as its JSON. Recorder and Sink keep everything they receive, in order, for
 * the assertions.
 */
#include <gtest/gtest.h>

#include "desk/invoke.h"
#include "desk/seams.h"

namespace {

// Keeps each answer with its success flag, so a test can count answers as well as read them.
struct Recorder : desk::detail::ReplySlot {
  std::vector<std::pair<bool, std::string>> answers;
  void answer(bool ok, std::string text) override { answers.emplace_back(ok, std::move(text)); }
};

struct Sink : desk::detail::ChannelSink {
  std::vector<std::pair<uint32_t, std::string>> messages;
  void push(uint32_t channel, std::string json_text) override { messages.emplace_back(channel, std::move(json_text)); }
};

TEST(Resolver, AnswersOnceAcrossCopies) {
  auto slot = std::make_shared<Recorder>();
  desk::Resolver r(slot);
  desk::Resolver copy = r;
  copy.resolve(desk::Json::array({1, "a"}));
  // The copy has already answered, so this later reject from the original is dropped; copies share
  // one answered state.
  r.reject("late");
  ASSERT_EQ(slot->answers.size(), 1u);
  EXPECT_TRUE(slot->answers[0].first);
  EXPECT_EQ(slot->answers[0].second, R"([1,"a"])");
}

TEST(Resolver, InvalidUtf8BecomesTheReplacementCharacter) {
  using desk::Json;
  struct Case {
    Json value;
    std::string text;
  } cases[] = {
      {Json("a\xFF"
            "b"),
       "\"a\xEF\xBF\xBD"
       "b\""},
      {Json("cut \xE2\x82"), "\"cut \xEF\xBF\xBD\""},
      {Json::array({"ok", Json{{"t", "\xC0\xAF"}}}), "[\"ok\",{\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}]"},
      {Json{{"k\xFE", 1}}, "{\"k\xEF\xBF\xBD\":1}"},
      {Json("caf\xC3\xA9"), "\"caf\xC3\xA9\""},  // valid text is unchanged
  };
  // Each value holds invalid UTF-8: a stray byte, a cut-off sequence, an overlong pair that yields
  // two replacements, and a bad byte in a key. Each comes out as EF BF BD, while valid text passes
  // through unchanged.
  for (const Case& c : cases) {
    auto slot = std::make_shared<Recorder>();
    desk::Resolver(slot).resolve(c.value);
    ASSERT_EQ(slot->answers.size(), 1u) << c.text;
    EXPECT_TRUE(slot->answers[0].first);
    EXPECT_EQ(slot->answers[0].second, c.text);
  }
}

TEST(Invoke, ChannelHandles) {
  auto sink = std::make_shared<Sink>();
  // Only the sink matters here; the payload, the null argument and the empty resolver are unused
  // by channel().
  desk::Invoke call("pty_spawn", desk::Payload(), nullptr, desk::Resolver(), sink);
  // The id 42 is read from the handle, and the sent object reaches the sink dumped and tagged with
  // channel 42.
  auto ok = call.channel("__CHANNEL__:42");
  ASSERT_TRUE(ok) << ok.error();
  ok->send({{"type", "Exit"}, {"code", nullptr}});
  ASSERT_EQ(sink->messages.size(), 1u);
  EXPECT_EQ(sink->messages[0].first, 42u);
  EXPECT_EQ(sink->messages[0].second, R"({"type":"Exit","code":null})");

  // The refused forms are: empty, no digits, a non-digit, trailing characters, the wrong prefix,
  // and a number too large for uint32_t. Each message spells out the expected "__CHANNEL__:ID"
  // form.
  for (const char* bad :
       {"", "__CHANNEL__:", "__CHANNEL__:x", "__CHANNEL__:1x", "CHANNEL:1", "__CHANNEL__:99999999999"}) {
    auto r = call.channel(desk::Json(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().find("__CHANNEL__:ID"), std::string::npos);
  }
  // A value that is not a string is refused as well.
  EXPECT_FALSE(call.channel(desk::Json(7)));
}

TEST(Payload, BytesHaveNoKeys) {
  desk::Payload bytes(std::vector<uint8_t>{1, 2});
  EXPECT_TRUE(bytes.is_bytes());
  // A byte payload still answers json() with an empty object, which is why find on it returns
  // nothing.
  EXPECT_TRUE(bytes.json().is_object());
  EXPECT_TRUE(bytes.json().empty());
  EXPECT_FALSE(desk::Payload().is_bytes());
}

}  // namespace
