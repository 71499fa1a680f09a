/*
 * Checks how pty_spawn treats its text fields: a NUL in the id, cwd, program or any argument is
 * refused before a process starts, a refused spawn leaves the running session under the same id as
 * it was, and a program file with no interpreter line is run by the shell, whether given by path
 * or found on the child's PATH. The SpawnInputs fixture gives each test a directory named by pid
 * that is removed on teardown, a scoped environment, a TestApp and one ChannelRecorder shared by
 * every call, so output is read per channel.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "scoped_env.h"
#include "support/terminal_page.h"

namespace {

namespace fs = std::filesystem;
using desk::Json;
using vorn::testing::Answer;
using vorn::testing::call;
using vorn::testing::channel_value;
using vorn::testing::ChannelRecorder;
using vorn::testing::output_of;
using vorn::testing::SpawnRequest;
using vorn::testing::TestApp;
using namespace std::string_literals;

// Fixture whose spawn helper takes raw JSON field text, so inputs the typed request cannot
// express, such as an escaped NUL, reach pty_spawn exactly as the page would send them.
class SpawnInputs : public ::testing::Test {
 protected:
  // Named by pid so that test processes running side by side do not share a directory.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vorn-spawn-inputs-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // `fields_json` is JSON text, so a NUL arrives as the page would send it: "\u0000".
  Answer spawn(const std::string& fields_json, uint32_t channel = 1) {
    // The caller's fields are spliced in without braces and must not end in a comma; size is fixed
    // at 80×24 and onEvent names the given channel.
    Json payload =
        Json::parse("{" + fields_json + R"(,"cols":80,"rows":24,"onEvent":")" + channel_value(channel) + "\"}");
    return call(app, "pty_spawn", payload, sink);
  }
  std::string output(uint32_t channel = 1) { return output_of(sink->of(channel)); }
  // owner_all gives the owner read, write and execute, so the file can be spawned as a program.
  fs::path write_program(const std::string& name, const std::string& text) {
    fs::path at = dir / name;
    std::ofstream(at) << text;
    fs::permissions(at, fs::perms::owner_all);
    return at;
  }

  fs::path dir;
  desk_test::ScopedEnv env;
  TestApp app;
  std::shared_ptr<ChannelRecorder> sink = std::make_shared<ChannelRecorder>();
};

// The five cases put the NUL in the cwd, the program, an argument, a lone argument and the id;
// only the program case carries the NUL into the error text, since the message names the program.
TEST_F(SpawnInputs, NulByteInAnyTextIsRefusedBeforeAnythingRuns) {
  // Every row would run "touch ran" in `dir` if the text were cut at the NUL.
  const std::string d = dir.string();
  struct Case {
    std::string fields;
    std::string want;
  } cases[] = {
      {R"("id":"n","cwd":")" + d + R"(\u0000x","program":"/bin/sh","args":["-c","touch ran"])",
       "spawn /bin/sh: nul byte found in provided data"},
      {R"("id":"n","cwd":")" + d + R"(","program":"/bin/sh\u0000x","args":["-c","touch ran"])",
       "spawn /bin/sh"s + '\0' + "x: nul byte found in provided data"},
      {R"("id":"n","cwd":")" + d + R"(","program":"/bin/sh","args":["-c","touch ran\u0000x"])",
       "spawn /bin/sh: nul byte found in provided data"},
      {R"("id":"n","cwd":")" + d + R"(","program":"/bin/sh","args":["-c","touch ran","\u0000"])",
       "spawn /bin/sh: nul byte found in provided data"},
      {R"("id":"n\u0000x","cwd":")" + d + R"(","program":"/bin/sh","args":["-c","touch ran"])",
       "spawn /bin/sh: nul byte found in provided data"},
  };
  for (const Case& c : cases) {
    Answer a = spawn(c.fields);
    EXPECT_FALSE(a.ok) << c.fields;
    EXPECT_EQ(a.text, c.want) << c.fields;
    EXPECT_TRUE(app.ptys().sessions.empty()) << c.fields;
    // The missing "ran" file shows the shell never started, not merely that its output was lost.
    EXPECT_FALSE(fs::exists(dir / "ran")) << c.fields;
  }
  // A refused spawn sends nothing on its channel, not even Exit.
  EXPECT_TRUE(sink->of(1).empty());
}

TEST_F(SpawnInputs, RefusedSpawnLeavesTheSessionUnderItsIdRunning) {
  ASSERT_EQ(spawn(R"("id":"keep","cwd":"/","program":"/bin/sleep","args":["30"])", 1).text, "null");
  pid_t pid = app.ptys().sessions.at("keep").child.pid();
  // Same id, new channel 2, and a NUL in the cwd, so the spawn is refused before it can replace
  // anything.
  Answer a = spawn(R"("id":"keep","cwd":"/\u0000","program":"/bin/true","args":[])", 2);
  EXPECT_EQ(a.text, "spawn /bin/true: nul byte found in provided data");
  ASSERT_EQ(app.ptys().sessions.count("keep"), 1u);
  // Same pid and still alive: the refusal did not kill or replace the session the way a failed
  // exec does.
  EXPECT_EQ(app.ptys().sessions.at("keep").child.pid(), pid);
  EXPECT_EQ(::kill(pid, 0), 0);
  EXPECT_EQ(call(app, "pty_running", Json::object()).text, R"(["keep"])");
  // Ended here, so that its reader thread is done before the next test counts threads.
  call(app, "pty_kill", Json{{"id", "keep"}}, sink);
  EXPECT_TRUE(sink->wait_exit(1));
}

TEST_F(SpawnInputs, ProgramWithoutInterpreterLineRunsWithTheShell) {
  // No #! line, so the kernel cannot run it directly; the shell runs it with $0 set to the path.
  write_program("no-hash-bang", "echo \"plain:$0:$1:$2\"\n");
  fs::create_directories(dir / "bin");
  write_program("bin/vorn-plain-tool", "echo \"looked-up:$#:$1\"\n");
  env.set("HOME", (dir / "home").string());
  // The child's PATH puts dir/bin first, so the bare name below resolves to the tool written
  // there.
  env.set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");

  const std::string plain = (dir / "no-hash-bang").string();
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {plain, {"one", "two words"}, "plain:" + plain + ":one:two words\r\n"},
      {plain, {}, "plain:" + plain + "::\r\n"},
      {"vorn-plain-tool", {"x"}, "looked-up:1:x\r\n"},  // found on the child's PATH, then run by the shell
  };
  uint32_t channel = 1;
  for (const Case& c : cases) {
    // Every case reuses id "s" on a new channel, replacing the ended session from the case before,
    // so each output is read from its own channel.
    SpawnRequest request{.id = "s", .program = c.program, .args = c.args, .cwd = dir.string(), .channel = channel};
    Answer a = call(app, "pty_spawn", request.json(), sink);
    EXPECT_EQ(a.text, "null") << c.program;
    EXPECT_TRUE(sink->wait_exit(channel)) << c.program;
    EXPECT_EQ(output(channel), c.want) << c.program;
    ++channel;
  }
}

}  // namespace
