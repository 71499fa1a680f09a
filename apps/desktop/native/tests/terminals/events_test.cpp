#include <gtest/gtest.h>

#include "desk/json.h"
#include "terminals/events.h"

namespace {

// The stream's messages are written by hand for speed: they must stay the compact JSON, keys in
// order, that the serializer would write.
TEST(PtyEventJson, CompactWithKeysInOrder) {
  struct Case {
    vorn::PtyEvent event;
    const char* text;
  } cases[] = {
      {vorn::PtyData{""}, R"({"type":"Data","b64":""})"},
      {vorn::PtyData{"aGk+Lw=="}, R"({"type":"Data","b64":"aGk+Lw=="})"},
      {vorn::PtyExit{}, R"({"type":"Exit","code":null})"},
      {vorn::PtyExit{-2147483647 - 1}, R"({"type":"Exit","code":-2147483648})"},
  };
  for (const auto& c : cases) {
    std::string text = vorn::pty_event_json(c.event);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(desk::Json::parse(text).dump(), text);
  }
}

}  // namespace
