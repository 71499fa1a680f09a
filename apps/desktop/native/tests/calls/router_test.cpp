/*
 * Checks the command router through a TestApp: which names it claims, that each routed call is
 * answered exactly once with the expected text, and side effects such as app_quit ending
 * terminals. Unclaimed names get no answer at all, which leaves them to the framework. Payloads
 * mix JSON and raw bytes to show which commands ignore their arguments.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "scoped_env.h"
#include "support/test_app.h"

namespace {

using desk::Json;
using vorn::testing::call;
using vorn::testing::TestApp;

// Matching is exact: a different case, a trailing space, an added suffix and unrelated names all
// go unclaimed.
TEST(Router, UnknownNamesAreLeftToTheFramework) {
  TestApp app;
  for (const char* name : {"", "PTY_RUNNING", "pty_running ", "Pty_kill", "git_status2", "tray"}) {
    auto answer = call(app, name, Json::object());
    EXPECT_FALSE(answer.handled) << name;
    EXPECT_EQ(answer.answers, 0) << name;
  }
}

// pty_running, detect_tools and detect_agents succeed with bytes, arrays or null, so they read no
// arguments; the other rows show that each bad key gets its own framed error.
TEST(Router, AnswersEveryRoutedCallExactlyOnce) {
  TestApp app;
  // The shared tail of the error for a keyed read from a bytes payload; the full text adds the
  // frame and the command name.
  const std::string bytes_reason = "expected a value for key id but the IPC call used a bytes payload";
  struct Case {
    const char* command;
    std::variant<const char*, std::vector<uint8_t>> payload;
    bool ok;
    std::string text;  // exact, or for errors a part of it when `part` is set
    bool part = false;
  } cases[] = {
      {"pty_running", "{}", true, "[]"},
      {"pty_running", std::vector<uint8_t>{1, 2, 3}, true, "[]"},
      {"pty_running", "[1,2]", true, "[]"},
      {"pty_kill", R"({"id":"none"})", true, "null"},
      {"pty_alive", R"({"id":"none"})", true, "false"},
      {"pty_tail", R"({"id":"none"})", true, "null"},
      {"pty_attach", R"({"id":"none","cols":80,"rows":24,"onEvent":"__CHANNEL__:1"})", true, "null"},
      {"pty_attach", R"({"id":"none","cols":80,"rows":24})", false,
       "invalid args `onEvent` for command `pty_attach`: command pty_attach missing required key onEvent"},
      {"pty_write", R"({"id":"none","data":"x"})", false, "no such pty"},
      {"pty_resize", R"({"id":"none","cols":65535,"rows":0})", false, "no such pty"},
      {"pty_resize", R"({"id":"none","cols":65536,"rows":0})", false,
       "invalid args `cols` for command `pty_resize`: invalid value: integer `65536`, expected u16"},
      {"pty_write", std::vector<uint8_t>{}, false,
       "invalid args `id` for command `pty_write`: command pty_write " + bytes_reason},
      {"pty_kill", R"({"id":null})", false,
       "invalid args `id` for command `pty_kill`: invalid type: null, expected a string"},
      // Arguments are read in table order: a missing id is reported before every other bad key.
      {"pty_spawn", R"({"cwd":1,"program":[],"args":"x","cols":-1,"rows":1.5,"onEvent":3})", false,
       "invalid args `id` for command `pty_spawn`: command pty_spawn missing required key id"},
      {"pty_spawn", R"({"id":"a","cwd":"/","program":"true","args":[],"cols":80,"rows":24,"onEvent":"bad"})", false,
       "invalid channel value `\"bad\"`, expected a string in the `__CHANNEL__:ID` format"},
      {"pty_spawn", R"({"id":"a","cwd":"/","program":"true","args":[""],"cols":80,"rows":70000,"onEvent":"x"})", false,
       "invalid args `rows` for command `pty_spawn`: invalid value: integer `70000`, expected u16"},
      {"detect_tools", std::vector<uint8_t>{9}, true, R"("name":"git")", true},
      {"detect_agents", "null", true, R"({"kind":"claude","display_name":"Claude Code","path":)", true},
  };
  for (const Case& c : cases) {
    // Each row's payload is either JSON text to parse or raw bytes.
    desk::Payload payload = std::holds_alternative<const char*>(c.payload)
                                ? desk::Payload(Json::parse(std::get<const char*>(c.payload)))
                                : desk::Payload(std::get<std::vector<uint8_t>>(c.payload));
    auto answer = call(app, c.command, std::move(payload));
    SCOPED_TRACE(c.command + std::string(" ") + c.text);
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.answers, 1);
    EXPECT_EQ(answer.ok, c.ok);
    if (c.part)
      EXPECT_NE(answer.text.find(c.text), std::string::npos) << answer.text;
    else
      EXPECT_EQ(answer.text, c.text);
  }
  // None of the failed spawns registered anything.
  EXPECT_TRUE(app.ptys().sessions.empty());
}

// app_quit is sent a bytes payload, which it ignores, and must have killed and reaped the sleeping
// child before it answers.
TEST(Router, AppQuitStopsEveryTerminalBeforeItAnswers) {
  TestApp app;
  auto sink = std::make_shared<vorn::testing::ChannelRecorder>();
  Json spawn = {{"id", "q-agent"}, {"cwd", "/"}, {"program", "/bin/sleep"},   {"args", {"30"}},
                {"cols", 80},      {"rows", 24}, {"onEvent", "__CHANNEL__:1"}};
  ASSERT_EQ(call(app, "pty_spawn", spawn, sink).text, "null");
  // The pid is read before quitting, because the session is gone afterwards.
  pid_t pid = vorn::with_session(app.ptys(), "q-agent", [](vorn::PtySession& s) { return s.child.pid(); }).value();
  auto answer = call(app, "app_quit", desk::Payload(std::vector<uint8_t>{}));
  EXPECT_EQ(answer.text, "null");
  EXPECT_NE(::kill(pid, 0), 0);  // killed and reaped
  EXPECT_TRUE(app.ptys().sessions.empty());
}

TEST(Router, ANulInsideACommandNameMatchesNoCommand) {
  TestApp app;
  using namespace std::string_literals;
  // Each name has an embedded NUL; a comparison that stopped at the NUL would wrongly match
  // pty_running or default_shell.
  for (const std::string& name : {"pty_running\0junk"s, "default_shell\0; rm -rf /"s, "pty_running\0"s}) {
    auto answer = call(app, name, desk::Payload());
    EXPECT_FALSE(answer.handled) << name.size();
    EXPECT_EQ(answer.answers, 0);
  }
}

TEST(Router, DefaultShellIsAJsonString) {
  TestApp app;
  desk_test::ScopedEnv env;
  // A quote in SHELL must come back escaped, which shows the answer is JSON-encoded and not pasted
  // in as it is.
  env.set("SHELL", "/bin/z\"sh");
  EXPECT_EQ(call(app, "default_shell", desk::Payload(std::vector<uint8_t>{})).text, R"("/bin/z\"sh")");
}

}  // namespace
