/*
 * Checks how vorn::answer turns a call's result into a reply: a JSON value is serialized with the
 * invalid byte 0xFF replaced by U+FFFD (EF BF BD), while an error is rejected with its text
 * unchanged.
 */
#include <gtest/gtest.h>

#include "calls/answer.h"
#include "desk/seams.h"

namespace {

using desk::Json;

// Keeps the success flag and text of the reply the resolver delivers, so the test can read them
// after the call.
struct Slot : desk::detail::ReplySlot {
  bool ok = false;
  std::string text;
  void answer(bool is_ok, std::string t) override {
    ok = is_ok;
    text = std::move(t);
  }
};

TEST(Answer, ValuesReplaceInvalidUtf8AndErrorsPassUnchanged) {
  auto slot = std::make_shared<Slot>();
  desk::Invoke call("cmd", desk::Payload(), nullptr, desk::Resolver(slot), nullptr);
  vorn::answer(call, Json::array({std::string("a\xff"), nullptr}));
  EXPECT_TRUE(slot->ok);
  EXPECT_EQ(slot->text, "[\"a\xEF\xBF\xBD\",null]");

  auto failed = std::make_shared<Slot>();
  desk::Invoke refused("cmd", desk::Payload(), nullptr, desk::Resolver(failed), nullptr);
  vorn::answer(refused, desk::Result<desk::Done>(desk::Error{"no such pty"}));
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->text, "no such pty");
}

}  // namespace
