/*
 * Drives the pty commands end to end through a TestApp and a TerminalPage: spawning, the Data and
 * Exit messages a session's channel receives, the tail kept after a program ends, replacement
 * under an id already in use, the error texts of failed spawns, and writes and resizes reaching
 * the child. Most tests spawn, wait with wait_exit for the Exit message on channel 1, then compare
 * each command's answer as JSON text. A session whose program has ended stays in the table until
 * pty_kill removes it, so pty_tail and pty_alive still answer for it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "scoped_env.h"
#include "support/terminal_page.h"
#include "terminals/events.h"

namespace {

using desk::Json;
using vorn::testing::Answer;
using vorn::testing::call;
using vorn::testing::decode;
using vorn::testing::output_of;
using vorn::testing::TerminalPage;
using vorn::testing::TestApp;
using namespace std::chrono_literals;

// Even /bin/true and `echo hi`, which exit with status 0, end with exactly this text, so the code
// field is null in these tests.
const std::string kExit = R"({"type":"Exit","code":null})";

// Base64 text of s, the form in which pty_tail answers, for comparing tail answers.
std::string b64(const std::string& s) {
  return vorn::base64_encode({reinterpret_cast<const unsigned char*>(s.data()), s.size()});
}

// Signal 0 sends nothing and only checks that the pid exists; a zombie still counts, so ends
// returns true only once the child has been reaped.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0; }

// A replaced or killed terminal ends in the background, after its hang-up.
bool ends(pid_t pid) {
  // At most 300 polls 10 ms apart, about three seconds.
  for (int i = 0; i < 300 && process_exists(pid); ++i) std::this_thread::sleep_for(10ms);
  return !process_exists(pid);
}

// An empty table lists nothing, stopping it finds nothing, and killing an unknown id answers null,
// the second time as well.
TEST(PtyTable, EmptyTable) {
  TestApp app;
  EXPECT_EQ(call(app, "pty_running", Json::object()).text, "[]");
  vorn::stop_all_sessions(app.ptys());
  TerminalPage t{app};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(t.cmd("pty_kill", {{"id", "x"}}).text, "null");
}

TEST(PtySpawn, EmptyArgsRunsTheProgramAlone) {
  TestApp app;
  TerminalPage t{app};
  // With no args the program runs with no arguments; echo then prints only a newline, which the
  // terminal turns into \r\n.
  ASSERT_EQ(t.spawn({.id = "s-agent", .program = "/bin/echo"}).text, "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  EXPECT_EQ(output_of(t.messages()), "\r\n");
}

TEST(PtySpawn, SilentProgramGivesOnlyExitAndStaysTailable) {
  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "q", .program = "/bin/true"}).text, "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  EXPECT_EQ(t.messages(), std::vector<std::string>{kExit});
  // The end is recorded before Exit, so every question after it sees the session as ended.
  EXPECT_EQ(t.cmd("pty_alive", {{"id", "q"}}).text, "false");
  EXPECT_EQ(t.cmd("pty_running", Json::object()).text, "[]");
  EXPECT_EQ(t.cmd("pty_tail", {{"id", "q"}}).text, R"("")");
  // The session is still in the table although pty_running no longer lists it.
  EXPECT_EQ(app.ptys().sessions.count("q"), 1u);
}

TEST(PtySpawn, ExitedProgramKeepsItsTailUntilKilled) {
  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "e", .args = {"-c", "echo hi"}}).text, "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  // The terminal turned echo's \n into \r\n, and the tail is that text base64-encoded inside a
  // JSON string.
  EXPECT_EQ(t.cmd("pty_tail", {{"id", "e"}}).text, "\"" + b64("hi\r\n") + "\"");
  EXPECT_EQ(t.cmd("pty_alive", {{"id", "e"}}).text, "false");

  EXPECT_EQ(t.cmd("pty_kill", {{"id", "e"}}).text, "null");
  // Once killed the id is gone: pty_tail answers null, and write and resize answer the "no such
  // pty" text.
  EXPECT_EQ(t.cmd("pty_tail", {{"id", "e"}}).text, "null");
  EXPECT_EQ(t.cmd("pty_write", {{"id", "e"}, {"data", "x"}}).text, "no such pty");
  EXPECT_EQ(t.cmd("pty_resize", {{"id", "e"}, {"cols", 1}, {"rows", 1}}).text, "no such pty");
}

TEST(PtySpawn, BurstIsSplitIntoReadsAndTailKeepsTheLast12288Bytes) {
  TestApp app;
  TerminalPage t{app};
  // 20,000 distinct-ish bytes with no newline, so the terminal passes them unchanged.
  ASSERT_EQ(t.spawn({.id = "b", .args = {"-c", "head -c 20000 /dev/zero | tr '\\000' x; printf 0123456789"}}).text,
            "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  auto messages = t.messages();
  // 20,010 bytes are more than one read carries, so at least two Data messages come before Exit.
  ASSERT_GE(messages.size(), 3u);  // at least two Data, then Exit
  EXPECT_EQ(messages.back(), kExit);
  for (size_t i = 0; i + 1 < messages.size(); ++i) {
    Json j = Json::parse(messages[i]);
    // The "type" key must come first in each message's text, not only be present.
    ASSERT_EQ(j.begin().key(), "type");
    ASSERT_EQ(j["type"], "Data");
    // 21,848 is the base64 length of 16,384 bytes (5,462 groups of 4 characters), so each Data
    // message carries at most 16,384 bytes of output.
    EXPECT_LE(j["b64"].get<std::string>().size(), 21848u);
  }
  std::string all = std::string(20000, 'x') + "0123456789";
  EXPECT_EQ(output_of(messages), all);
  // The tail holds the last 12,288 bytes: from offset 20,010 − 12,288 = 7,722, that is 12,278 x's
  // then the ten digits.
  EXPECT_EQ(t.cmd("pty_tail", {{"id", "b"}}).text, "\"" + b64(all.substr(all.size() - 12288)) + "\"");
}

TEST(PtySpawn, EarlyMessagesArriveInOrder) {
  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "o", .program = "/usr/bin/seq", .args = {"1", "3000"}}).text, "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  std::string want;
  for (int i = 1; i <= 3000; ++i) want += std::to_string(i) + "\r\n";
  auto messages = t.messages();
  EXPECT_EQ(output_of(messages), want);
  // Many Data messages go out while the session is still being set up; exactly one Exit must come,
  // after all of them.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kExit), 1);
}

TEST(PtySpawn, ReplacingKillsTheOldChildAndAFailedRespawnLeavesTheIdEmpty) {
  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "r", .program = "/bin/sleep", .args = {"30"}}).text, "null");
  pid_t first = app.ptys().sessions.at("r").child.pid();
  // The replacement reports on channel 2, so the first child's Exit on channel 1 can be told apart
  // from the second's.
  ASSERT_EQ(t.spawn({.id = "r", .program = "/bin/sleep", .args = {"30"}, .channel = 2}).text, "null");
  pid_t second = app.ptys().sessions.at("r").child.pid();
  EXPECT_NE(first, second);
  EXPECT_TRUE(ends(first));  // killed and reaped, not a zombie
  // The killed first child still sends its Exit on its own channel 1.
  EXPECT_TRUE(t.sink->wait_exit(1));
  EXPECT_EQ(t.cmd("pty_running", Json::object()).text, R"(["r"])");

  // A failed spawn under a running id still kills the session there, leaving no session under that
  // id and sending nothing on channel 3.
  Answer failed = t.spawn({.id = "r", .program = "vorn-no-such-program", .channel = 3});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text, "spawn vorn-no-such-program: No such file or directory (os error 2)");
  EXPECT_TRUE(ends(second));
  EXPECT_TRUE(app.ptys().sessions.empty());
  EXPECT_EQ(t.cmd("pty_alive", {{"id", "r"}}).text, "false");
  EXPECT_TRUE(t.messages(3).empty());
}

// The cases are a script without execute permission, a program given with a cwd that does not
// exist (the error names the folder), an empty program name, and a directory given as the program.
TEST(PtySpawn, ExecFailuresAreSpawnErrors) {
  // Named by pid so that test processes running side by side use separate directories.
  auto dir = std::filesystem::temp_directory_path() / ("vorn-pty-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "plain") << "#!/bin/sh\necho no\n";
  struct Case {
    std::string program, cwd, want;
  } cases[] = {
      {(dir / "plain").string(), "/", "spawn " + (dir / "plain").string() + ": Permission denied (os error 13)"},
      // the folder is what is missing, so the folder is named
      {"claude", (dir / "missing").string(), "The folder " + (dir / "missing").string() + " no longer exists"},
      {"", "/", "spawn : No such file or directory (os error 2)"},
      {dir.string(), "/", "spawn " + dir.string() + ": Permission denied (os error 13)"},
  };
  TestApp app;
  TerminalPage t{app};
  for (const Case& c : cases) {
    Answer a = t.spawn({.id = "x", .program = c.program, .cwd = c.cwd});
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, c.want);
  }
  EXPECT_TRUE(app.ptys().sessions.empty());
  std::filesystem::remove_all(dir);
}

// The tool is placed under $HOME/.cargo/bin, which the PATH set below leaves out; the spawn still
// finds it, and the child sees VORN_SESSION_ID set to the session's id and TERM set to
// xterm-256color.
TEST(PtySpawn, ProgramIsFoundOnTheChildsWidenedPath) {
  auto home = std::filesystem::temp_directory_path() / ("vorn-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / ".cargo/bin");
  auto tool = home / ".cargo/bin/vorn-stand-in";
  std::ofstream(tool) << "#!/bin/sh\necho \"stand-in $VORN_SESSION_ID $TERM\"\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  desk_test::ScopedEnv env;
  env.set("HOME", home.string());
  env.set("PATH", "/usr/bin:/bin");  // our own PATH does not have it

  TestApp app;
  TerminalPage t{app};
  ASSERT_EQ(t.spawn({.id = "p-shell", .program = "vorn-stand-in"}).text, "null");
  ASSERT_TRUE(t.sink->wait_exit(1));
  EXPECT_EQ(output_of(t.messages()), "stand-in p-shell xterm-256color\r\n");
  std::filesystem::remove_all(home);
}

TEST(PtyCommands, WriteAndResizeReachTheTerminal) {
  TestApp app;
  TerminalPage t{app};
  // The script reads two lines: the first is echoed back, the second only triggers stty size after
  // the resize.
  ASSERT_EQ(t.spawn({.id = "w", .args = {"-c", "read line; echo got:$line; read line; stty size"}}).text, "null");
  // An empty write answers null like any other.
  EXPECT_EQ(t.cmd("pty_write", {{"id", "w"}, {"data", ""}}).text, "null");
  // \xC3\xA9 is UTF-8 for é; it must reach the program and come back unchanged.
  EXPECT_EQ(t.cmd("pty_write", {{"id", "w"}, {"data", "h\xC3\xA9llo\r"}}).text, "null");
  EXPECT_TRUE(t.wait_output("got:h\xC3\xA9llo"));
  EXPECT_EQ(t.cmd("pty_running", Json::object()).text, R"(["w"])");
  EXPECT_EQ(t.cmd("pty_alive", {{"id", "w"}}).text, "true");
  EXPECT_EQ(t.cmd("pty_resize", {{"id", "w"}, {"cols", 132}, {"rows", 50}}).text, "null");
  EXPECT_EQ(t.cmd("pty_write", {{"id", "w"}, {"data", "\r"}}).text, "null");
  // stty size prints rows then columns, so the 132×50 resize reads back as "50 132".
  EXPECT_TRUE(t.wait_output("50 132"));
}

}  // namespace
