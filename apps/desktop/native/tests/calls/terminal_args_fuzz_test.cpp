/*
 * Fuzzes the terminal commands with seeded random payloads. Fuzzer builds arbitrary JSON values,
 * raw bytes payloads and objects over the terminal keys, and most often a valid pty_spawn-shaped
 * object with a few keys dropped or replaced. The fixed seed makes each run send the same
 * sequence, so a failure can be replayed.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/test_app.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::TestApp;

// Random payloads for the terminal commands: every call is routed and answered exactly once, and
// nothing crashes. Programs that may run are harmless.
class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : rng_(seed) {}

  Json value(int depth = 0) {
    // Below depth 2, cases 7 and 8 (arrays and objects) can be picked; deeper down only scalars
    // and text are picked, which bounds the nesting.
    switch (pick(depth > 1 ? 7 : 9)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 0;
      case 2:
        // A 32-bit draw minus 2^31 spans -2^31 to 2^31-1, so negative numbers are common.
        return static_cast<int64_t>(rng_()) - (1LL << 31);
      case 3:
        // Boundary values for u16 and u32, plus the largest uint64.
        return std::vector<uint64_t>{0, 1, 65535, 65536, 4294967295ULL, 18446744073709551615ULL}[pick(6)];
      case 4:
        return std::vector<double>{0.0, 5.5, -1.0, 1e300, 80.0}[pick(5)];
      case 5:
      case 6:
        return text();
      case 7: {
        Json a = Json::array();
        // Two elements in three are plain strings, so string arrays such as args turn up often.
        for (size_t i = pick(4); i > 0; --i) a.push_back(pick(3) ? Json(text()) : value(depth + 1));
        return a;
      }
      default: {
        Json o = Json::object();
        for (size_t i = pick(3); i > 0; --i) o[text()] = value(depth + 1);
        return o;
      }
    }
  }

  desk::Payload payload() {
    // About one payload in twelve is raw bytes, and some of the rest are a bare value that is
    // often not an object.
    if (pick(12) == 0) {
      std::vector<uint8_t> bytes(pick(8));
      for (auto& b : bytes) b = static_cast<uint8_t>(rng_());
      return desk::Payload(std::move(bytes));
    }
    if (pick(12) == 0) return desk::Payload(value());
    // Includes a wrong-case ID and an empty key, neither of which may be taken for id.
    static const char* keys[] = {"id", "cwd", "program", "args", "cols", "rows", "onEvent", "data", "ID", ""};
    if (pick(2) == 0) {
      Json o = Json::object();
      for (const char* key : keys)
        if (pick(5) != 0) o[key] = value();
      return desk::Payload(std::move(o));
    }
    // A valid call with a key or two spoiled reaches the deeper paths.
    Json o = {{"id", "t-agent"}, {"cwd", "/"}, {"program", "/bin/true"},     {"args", Json::array()},
              {"cols", 80},      {"rows", 24}, {"onEvent", "__CHANNEL__:1"}, {"data", "x"}};
    // Zero to two keys are spoiled: one in three is erased and the rest get a random value.
    for (size_t i = pick(3); i > 0; --i) {
      const char* key = keys[pick(std::size(keys))];
      if (pick(3) == 0)
        o.erase(key);
      else
        o[key] = value();
    }
    return desk::Payload(std::move(o));
  }

  // Returns a uniform index in the range 0 to n-1.
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

 private:
  std::string text() {
    static const char* pool[] = {"",
                                 "a",
                                 "t-agent",
                                 "/bin/true",
                                 "vorn-no-such-program",
                                 "/",
                                 "/nonexistent",
                                 "__CHANNEL__:1",
                                 "__CHANNEL__:",
                                 "__CHANNEL__:-1",
                                 "\xC3\xA9",
                                 "a\xff",
                                 "\x1b[A",
                                 "\r\n"};
    return pool[pick(std::size(pool))];
  }
  std::mt19937 rng_;
};

TEST(PtyArgsFuzz, RandomPayloadsAreAlwaysAnsweredOnce) {
  static const char* commands[] = {"pty_spawn", "pty_write", "pty_resize",  "pty_kill",
                                   "pty_alive", "pty_tail",  "pty_running", "pty_attach"};
  TestApp app;
  Fuzzer fuzz(20240611);
  int succeeded = 0;
  for (int i = 0; i < 3000; ++i) {
    const char* command = commands[fuzz.pick(std::size(commands))];
    auto answer = call(app, command, fuzz.payload());
    ASSERT_TRUE(answer.handled) << command;
    ASSERT_EQ(answer.answers, 1) << command << " at " << i;
    // pty_running succeeds for any payload, so it is left out of the count of calls that passed
    // argument checks.
    if (answer.ok && std::string(command) != "pty_running") ++succeeded;
  }
  // At least a tenth of the 3000 calls must succeed, which shows the payloads reach past argument
  // reading.
  EXPECT_GT(succeeded, 300);
  // Ends every spawned session, so no child process outlives the test.
  vorn::stop_all_sessions(app.ptys());
  EXPECT_TRUE(app.ptys().sessions.empty());
}

}  // namespace
