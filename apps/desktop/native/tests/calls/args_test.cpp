/*
 * Drives vorn::Args over hand-built call payloads to check each typed read: the converted value on
 * success, and on failure an error framed with the key and command name, whose inner text names
 * the JSON type or value found. A helper reads one key of one kind and renders the outcome as a
 * string, so a single table of payloads and expected strings covers every kind. The last tests
 * show that a bytes payload fails any keyed read and that Args keeps only the first failure.
 */
#include <gtest/gtest.h>

#include "calls/args.h"

namespace {

using desk::Json;

// Selects which Args reader read() calls, one value per reader under test.
enum class Kind { String, OptString, Strings, U16, OptU32, OptBool, Channel };

// Reads `key` of `kind` from `payload` and renders the value, or "ERR:" and the error text.
std::string read(Kind kind, desk::Payload payload, const std::string& key = "k") {
  // A default Resolver is passed because these tests inspect only Args, never the reply.
  desk::Invoke call("cmd", std::move(payload), nullptr, desk::Resolver(), nullptr);
  vorn::Args args(call);
  std::string out;
  switch (kind) {
    case Kind::String:
      out = args.string(key);
      break;
    case Kind::OptString:
      out = args.optional_string(key).value_or("<none>");
      break;
    case Kind::Strings:
      // Each element is followed by ';', so ["a","b"] renders as "a;b;" and an empty list as an
      // empty string.
      for (auto& s : args.strings(key)) out += s + ";";
      break;
    case Kind::U16:
      out = std::to_string(args.u16(key));
      break;
    case Kind::OptU32: {
      auto v = args.optional_u32(key);
      out = v ? std::to_string(*v) : "<none>";
      break;
    }
    case Kind::OptBool: {
      auto v = args.optional_bool(key);
      out = v ? (*v ? "true" : "false") : "<none>";
      break;
    }
    case Kind::Channel: {
      auto v = args.channel(key);
      // A failed channel read leaves the text empty; its error is reported through args.error()
      // below.
      out = v ? "channel " + std::to_string(v->id()) : "";
      break;
    }
  }
  // Whenever Args recorded an error the rendered value is dropped, so failing rows compare only
  // the error text.
  return args.ok() ? out : "ERR:" + args.error();
}

// Parses JSON text into a payload, so the case table can hold payloads as string literals.
desk::Payload obj(const char* json) { return desk::Payload(Json::parse(json)); }

TEST(Args, ConvertsEachKindOrNamesTheValueFound) {
  // Every argument error starts with this frame naming the key and command; the one exception is a
  // channel string that is not a handle.
  const std::string frame = "ERR:invalid args `k` for command `cmd`: ";
  struct Case {
    Kind kind;
    const char* payload;
    std::string want;
  } cases[] = {
      {Kind::String, R"({"k":"a\"b"})", "a\"b"},
      {Kind::String, R"({})", frame + "command cmd missing required key k"},
      {Kind::String, R"({"K":"x"})", frame + "command cmd missing required key k"},
      {Kind::String, R"({"k":null})", frame + "invalid type: null, expected a string"},
      {Kind::String, R"({"k":5})", frame + "invalid type: integer `5`, expected a string"},
      {Kind::String, R"({"k":true})", frame + "invalid type: boolean `true`, expected a string"},
      {Kind::String, R"({"k":{}})", frame + "invalid type: map, expected a string"},
      {Kind::String, R"(["k"])", frame + "command cmd missing required key k"},
      {Kind::OptString, R"({})", "<none>"},
      {Kind::OptString, R"({"k":null})", "<none>"},
      {Kind::OptString, R"({"k":""})", ""},
      {Kind::OptString, R"({"k":[]})", frame + "invalid type: sequence, expected a string"},
      {Kind::Strings, R"({"k":["a","b"]})", "a;b;"},
      {Kind::Strings, R"({"k":[]})", ""},
      {Kind::Strings, R"({"k":"a"})", frame + "invalid type: string \"a\", expected a sequence"},
      {Kind::Strings, R"({"k":["a",1]})", frame + "invalid type: integer `1`, expected a string"},
      {Kind::Strings, R"({"k":null})", frame + "invalid type: null, expected a sequence"},
      {Kind::U16, R"({"k":0})", "0"},
      {Kind::U16, R"({"k":65535})", "65535"},
      {Kind::U16, R"({"k":65536})", frame + "invalid value: integer `65536`, expected u16"},
      {Kind::U16, R"({"k":-1})", frame + "invalid value: integer `-1`, expected u16"},
      {Kind::U16, R"({"k":5.0})", frame + "invalid type: floating point `5.0`, expected u16"},
      {Kind::U16, R"({"k":"5"})", frame + "invalid type: string \"5\", expected u16"},
      {Kind::U16, R"({"k":null})", frame + "invalid type: null, expected u16"},
      {Kind::OptU32, R"({})", "<none>"},
      {Kind::OptU32, R"({"k":null})", "<none>"},
      {Kind::OptU32, R"({"k":0})", "0"},
      {Kind::OptU32, R"({"k":4294967295})", "4294967295"},
      {Kind::OptU32, R"({"k":4294967296})", frame + "invalid value: integer `4294967296`, expected u32"},
      {Kind::OptU32, R"({"k":-1})", frame + "invalid value: integer `-1`, expected u32"},
      {Kind::OptU32, R"({"k":5.5})", frame + "invalid type: floating point `5.5`, expected u32"},
      {Kind::OptU32, R"({"k":1e3})", frame + "invalid type: floating point `1000.0`, expected u32"},
      {Kind::OptBool, R"({"k":false})", "false"},
      {Kind::OptBool, R"({"k":null})", "<none>"},
      {Kind::OptBool, R"({"k":"true"})", frame + "invalid type: string \"true\", expected a boolean"},
      {Kind::OptBool, R"({"k":1})", frame + "invalid type: integer `1`, expected a boolean"},
      {Kind::Channel, R"({"k":"__CHANNEL__:7"})", "channel 7"},
      {Kind::Channel, R"({})", frame + "command cmd missing required key k"},
      {Kind::Channel, R"({"k":7})", frame + "invalid type: integer `7`, expected a string"},
      // A string that is no handle gets the framework's text, without the frame.
      {Kind::Channel, R"({"k":"x"})",
       "ERR:invalid channel value `\"x\"`, expected a string in the `__CHANNEL__:ID` format"},
  };
  // Streams the payload on failure so the failing row can be identified.
  for (const Case& c : cases) EXPECT_EQ(read(c.kind, obj(c.payload)), c.want) << c.payload;
  // Integers built in code are signed even when positive.
  EXPECT_EQ(read(Kind::U16, desk::Payload(Json{{"k", 80}})), "80");
  // A negative integer built in code is refused for u32 with the same text a parsed -3 would give.
  EXPECT_EQ(read(Kind::OptU32, desk::Payload(Json{{"k", -3}})), frame + "invalid value: integer `-3`, expected u32");
}

TEST(Args, BytesPayloadFailsEveryKeyedReadEvenOptional) {
  const std::string want =
      "ERR:invalid args `k` for command `cmd`: command cmd expected a value for key k but the IPC call used a bytes "
      "payload";
  // The bytes spell {} but still form a bytes payload, so every kind, optional ones included,
  // fails with the same text.
  for (Kind kind :
       {Kind::String, Kind::OptString, Kind::Strings, Kind::U16, Kind::OptU32, Kind::OptBool, Kind::Channel})
    EXPECT_EQ(read(kind, desk::Payload(std::vector<uint8_t>{'{', '}'})), want);
}

TEST(Args, FirstFailureWinsAndLaterReadsAreSkipped) {
  desk::Invoke call("pty_resize", desk::Payload(Json::parse(R"({"cols":"wide","rows":-1})")), nullptr, desk::Resolver(),
                    nullptr);
  vorn::Args args(call);
  // id is missing, so this first read fails and returns an empty string; cols and rows then return
  // 0 and error() still names id, although cols is a string and rows is -1.
  EXPECT_EQ(args.string("id"), "");
  EXPECT_EQ(args.u16("cols"), 0);
  EXPECT_EQ(args.u16("rows"), 0);
  EXPECT_EQ(args.error(), "invalid args `id` for command `pty_resize`: command pty_resize missing required key id");
}

}  // namespace
