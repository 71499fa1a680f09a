// Reading the `sessions` argument of tray_refresh.
#include <gtest/gtest.h>

#include "tray/records.h"

namespace {

using desk::Json;

// Turns a read into one string to compare: "ok" when read_tray_sessions succeeds, and otherwise
// its error text, so each refusal below is checked by its exact message.
std::string reason(const Json& value) {
  auto r = vorn::read_tray_sessions(value);
  return r ? "ok" : r.error();
}

// Two shapes give the same record. An object is read by field name, and unknown fields such as
// "extra" are ignored. An array is read by position in the order id, goal, project, agent, branch,
// live. The results keep the input order.
TEST(ReadTraySessions, ObjectsAndArraysInOrder) {
  Json v = Json::parse(R"([
    {"live": true, "branch": "main", "agent": "Claude", "project": "p", "goal": "g", "id": "1", "extra": 5},
    ["2", "g2", "p2", "Codex", "b2", false]
  ])");
  auto r = vorn::read_tray_sessions(v);
  ASSERT_TRUE(r) << r.error();
  const auto& s = *r;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, "1");
  EXPECT_EQ(s[0].goal, "g");
  EXPECT_EQ(s[0].project, "p");
  EXPECT_EQ(s[0].agent, "Claude");
  EXPECT_EQ(s[0].branch, "main");
  EXPECT_TRUE(s[0].live);
  EXPECT_EQ(s[1].id, "2");
  EXPECT_EQ(s[1].agent, "Codex");
  EXPECT_EQ(s[1].branch, "b2");
  EXPECT_FALSE(s[1].live);
}

TEST(ReadTraySessions, Refusals) {
  // Only the last case uses this valid six-field record, to show that one bad element after a good
  // one refuses the whole list.
  const char* full = R"("id":"1","goal":"g","project":"p","agent":"a","branch":"b","live":true)";
  struct Case {
    std::string json, why;
  } cases[] = {
      {"{}", "invalid type: map, expected a sequence"},
      {"\"x\"", "invalid type: string \"x\", expected a sequence"},
      {"[5]", "invalid type: integer `5`, expected struct TraySession"},
      {"[null]", "invalid type: null, expected struct TraySession"},
      {R"([{"id":"1","goal":"g","project":"p","agent":"a","live":true}])", "missing field `branch`"},
      {R"([{"id":"1","goal":"g","project":"p","agent":"a","branch":"b","live":"true"}])",
       "invalid type: string \"true\", expected a boolean"},
      {R"([{"id":1,"goal":"g","project":"p","agent":"a","branch":"b","live":true}])",
       "invalid type: integer `1`, expected a string"},
      {R"([["1","g","p","a","b"]])", "invalid length 5, expected struct TraySession with 6 elements"},
      {R"([["1","g","p","a","b",true,7]])", "invalid length 7, expected fewer elements in array"},
      {R"([["1","g","p","a","b","yes"]])", "invalid type: string \"yes\", expected a boolean"},
      {std::string("[{") + full + "}, 3]", "invalid type: integer `3`, expected struct TraySession"},
  };
  // Messages are compared whole, so any change in the reader's wording fails this test; on failure
  // the input text is printed with it.
  for (const auto& c : cases) EXPECT_EQ(reason(Json::parse(c.json)), c.why) << c.json;
}

TEST(ReadTraySessions, RefusesAKeyGivenTwice) {
  // The page's JSON never repeats a key, but an object that does is refused rather than read.
  Json record = Json::parse(R"({"id":"1","goal":"g","project":"p","agent":"a","branch":"b","live":true})");
  // The second "id" is appended straight into the object's storage, which this emplace_back call
  // shows to be a sequence of key-value pairs able to hold both entries.
  record.get_ref<Json::object_t&>().emplace_back("id", "2");
  EXPECT_EQ(reason(Json::array({record})), "duplicate field `id`");
}

}  // namespace
