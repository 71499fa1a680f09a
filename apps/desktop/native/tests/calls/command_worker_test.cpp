// Commands that wait on git run on the worker: the rest of the program stays live meanwhile, calls
// keep their order, and a quit leaves no git or hook behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "calls/command_worker.h"
#include "support/git_repo.h"
#include "support/terminal_page.h"

namespace vorn {
namespace {

using desk::Json;
using testing::Answer;
using testing::call;
using testing::ChannelRecorder;
using testing::dispatch;
using testing::eventually;
using testing::SpawnRequest;
using testing::TestApp;
using namespace std::chrono_literals;

// Running, not a zombie: a hook reparented away from us is reaped by someone else.
bool process_runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto close = line.rfind(')');
  return close != std::string::npos && line.compare(close + 2, 1, "Z") != 0;
}

class SlowCommit : public testing::GitSandbox {
 protected:
  // A repository with a staged change whose pre-commit hook records its pid, then waits for the
  // release file.
  void SetUp() override {
    GitSandbox::SetUp();
    repo = make_repo();
    pid_file = t.dir("state") + "/hook.pid";
    release_file = t.dir("state") + "/release";
    t.file("repo/.git/hooks/pre-commit",
           "#!/bin/sh\necho $$ > '" + pid_file + "'\nwhile [ ! -e '" + release_file + "' ]; do sleep 0.02; done\n");
    ::chmod((repo + "/.git/hooks/pre-commit").c_str(), 0755);
    t.file("repo/a.txt", "two\n");
    testing::git_setup(repo, {"add", "a.txt"});
  }
  pid_t wait_for_hook() {
    pid_t pid = 0;
    EXPECT_TRUE(eventually([&] { return bool(std::ifstream(pid_file) >> pid); }, 20s)) << "the hook never started";
    return pid;
  }
  Json commit() const { return {{"path", repo}, {"message", "Second commit"}}; }

  TestApp app;
  std::string repo, pid_file, release_file;
};

TEST_F(SlowCommit, EverythingElseStaysLiveAndLaterCallsWaitTheirTurn) {
  auto sink = std::make_shared<ChannelRecorder>();
  SpawnRequest flood{.id = "flood", .program = "/usr/bin/yes"};
  ASSERT_EQ(call(app, "pty_spawn", flood.json(), sink).text, "null");

  auto committing = dispatch(app, "git_commit", desk::Payload(commit()));
  auto status = dispatch(app, "git_status", desk::Payload(Json{{"path", repo}}));
  ASSERT_TRUE(committing.handled);
  wait_for_hook();

  // Answered while the hook still holds the commit, which ends only once the test lets it.
  Answer running = call(app, "pty_running", Json::object());
  EXPECT_EQ(running.answers, 1) << "pty_running waited on the commit";
  EXPECT_EQ(running.text, R"(["flood"])");
  const size_t seen = sink->of(1).size();
  EXPECT_TRUE(eventually([&] { return sink->of(1).size() > seen + 5; }, 60s)) << "the terminal stopped streaming";
  EXPECT_EQ(committing.slot->answers, 0);
  EXPECT_EQ(status.slot->answers, 0) << "a later git call ran beside the commit";

  std::ofstream(release_file) << "go";
  auto committed = committing.wait();
  EXPECT_TRUE(committed.ok) << committed.text;
  EXPECT_NE(committed.text.find("Second commit"), std::string::npos) << committed.text;
  auto after = status.wait();
  ASSERT_TRUE(after.ok) << after.text;
  EXPECT_EQ(Json::parse(after.text)["changes"], Json::array()) << "the status was read before the commit ended";
}

TEST_F(SlowCommit, StopEndsTheRunningHookAndDropsWaitingCalls) {
  auto committing = dispatch(app, "git_commit", desk::Payload(commit()));
  auto waiting = dispatch(app, "git_log", desk::Payload(Json{{"path", repo}}));
  pid_t hook = wait_for_hook();
  ASSERT_TRUE(process_runs(hook));

  app.state<CommandWorker>().stop();
  auto committed = committing.wait();
  EXPECT_EQ(committed.answers, 1);
  EXPECT_FALSE(committed.ok);
  EXPECT_TRUE(eventually([&] { return !process_runs(hook); }, 60s)) << "the hook outlived the quit";

  auto late = dispatch(app, "git_status", desk::Payload(Json{{"path", repo}}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(waiting.slot->answers, 0);
  EXPECT_EQ(late.slot->answers, 0);
  EXPECT_EQ(testing::git_setup(repo, {"log", "-1", "--format=%s"}), "First commit\n");
}

TEST_F(SlowCommit, OtherRepositoriesAnswerMeanwhile) {
  std::string other = make_repo("other");
  auto committing = dispatch(app, "git_commit", desk::Payload(commit()));
  wait_for_hook();
  for (const char* name : {"git_status", "git_log", "inspect_project"}) {
    auto answer = call(app, name, Json{{"path", other}});
    EXPECT_TRUE(answer.ok) << name << ": " << answer.text;
  }
  // A folder inside the held repository waits with it.
  auto inside = dispatch(app, "git_status", desk::Payload(Json{{"path", t.dir("repo/sub")}}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(inside.slot->answers, 0);
  EXPECT_EQ(committing.slot->answers, 0);
  std::ofstream(release_file) << "go";
  EXPECT_TRUE(committing.wait().ok);
  EXPECT_TRUE(inside.wait().ok);
}

TEST_F(SlowCommit, StopEndsTheRunningCallOnlyAndSaysSo) {
  EXPECT_EQ(call(app, "git_stop", Json{{"path", repo}}).text, "false") << "nothing runs yet";
  auto committing = dispatch(app, "git_commit", desk::Payload(commit()));
  auto waiting = dispatch(app, "git_status", desk::Payload(Json{{"path", repo}}));
  pid_t hook = wait_for_hook();

  EXPECT_EQ(call(app, "git_stop", Json{{"path", repo + "/"}}).text, "true");
  auto stopped = committing.wait();
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.text, "git was stopped before it finished");
  EXPECT_TRUE(eventually([&] { return !process_runs(hook); }, 5s)) << "the hook outlived the stop";
  // The calls behind it still run, and the repository is as before the commit.
  auto after = waiting.wait();
  ASSERT_TRUE(after.ok) << after.text;
  EXPECT_EQ(Json::parse(after.text)["changes"].size(), 1u);
  EXPECT_EQ(testing::git_setup(repo, {"log", "-1", "--format=%s"}), "First commit\n");
  // git was let go cleanly: no lock of its is left to refuse the next commit.
  EXPECT_FALSE(std::ifstream(repo + "/.git/index.lock").good());
}

TEST_F(SlowCommit, StopKillsAHookThatIgnoresTheRequest) {
  t.file("repo/.git/hooks/pre-commit", "#!/bin/sh\ntrap '' TERM\necho $$ > '" + pid_file + "'\nwhile [ ! -e '" +
                                           release_file + "' ]; do sleep 0.02; done\n");
  auto committing = dispatch(app, "git_commit", desk::Payload(commit()));
  pid_t hook = wait_for_hook();
  EXPECT_EQ(call(app, "git_stop", Json{{"path", repo}}).text, "true");
  auto stopped = committing.wait();
  EXPECT_EQ(stopped.text, "git was stopped before it finished");
  EXPECT_TRUE(eventually([&] { return !process_runs(hook); }, 20s)) << "the hook outlived the stop";
}

}  // namespace
}  // namespace vorn
