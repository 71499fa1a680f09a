// The file, git and project commands through the router: argument reading, defaults and encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/git_repo.h"
#include "support/test_app.h"

namespace vorn {
namespace {

using desk::Json;
using testing::call;
using testing::TestApp;

// Runs tables of commands against a TestApp and checks that each call is handled, answered once,
// and has the expected success flag and exact text.
class ProjectRoutes : public testing::GitSandbox {
 protected:
  struct Case {
    std::string command;
    std::string payload;  // "@" stands for the repository
    bool ok;
    std::string text;
  };
  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      std::string payload = c.payload;
      // Replaces every '@', not just the first, because one payload can name the repository
      // several times.
      for (auto at = payload.find('@'); at != std::string::npos; at = payload.find('@')) payload.replace(at, 1, repo);
      auto answer = call(app, c.command, Json::parse(payload));
      // The trace is set after the call, so it tags only the expectations below with the command
      // and the substituted payload.
      SCOPED_TRACE(c.command + " " + payload);
      EXPECT_TRUE(answer.handled);
      EXPECT_EQ(answer.answers, 1);
      EXPECT_EQ(answer.ok, c.ok);
      EXPECT_EQ(answer.text, c.text);
    }
  }
  TestApp app;
  std::string repo;
};

TEST_F(ProjectRoutes, GitArguments) {
  repo = make_repo();
  // Matched as a substring, so the check depends only on the subject and author of the entry.
  const std::string log_shape = R"("subject":"First commit","author":"Ann Example")";
  // An absent limit and an explicit null must both give the default log, which contains the first
  // commit.
  for (const char* payload : {R"({"path":"@"})", R"({"path":"@","limit":null})"}) {
    std::string p = payload;
    // These payloads hold a single '@', so one replace is enough.
    p.replace(p.find('@'), 1, repo);
    auto answer = call(app, "git_log", Json::parse(p));
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_NE(answer.text.find(log_shape), std::string::npos) << answer.text;
  }
  check({
      {"git_log", R"({"path":"@","limit":0})", true, "[]"},
      {"git_log", R"({"path":"@","limit":-1})", false,
       "invalid args `limit` for command `git_log`: invalid value: integer `-1`, expected u32"},
      {"git_log", R"({"path":"@","limit":4294967296})", false,
       "invalid args `limit` for command `git_log`: invalid value: integer `4294967296`, expected u32"},
      {"git_log", R"({"path":"@","limit":5.5})", false,
       "invalid args `limit` for command `git_log`: invalid type: floating point `5.5`, expected u32"},
      {"git_diff", R"({"path":"@","staged":"true"})", false,
       "invalid args `staged` for command `git_diff`: invalid type: string \"true\", expected a boolean"},
      {"git_diff", R"({"path":"@","staged":null,"file":null})", true, R"("")"},
      {"git_stage", R"({"path":"@","files":["a.txt",1]})", false,
       "invalid args `files` for command `git_stage`: invalid type: integer `1`, expected a string"},
      {"git_stage", R"({"path":"@","files":[]})", true, "null"},
      {"git_commit", R"({"path":"@","message":" \n"})", false, "commit message is empty"},
      {"git_show", R"({"path":"@"})", false,
       "invalid args `sha` for command `git_show`: command git_show missing required key sha"},
      {"git_checkout", R"({"branch":"main"})", false,
       "invalid args `path` for command `git_checkout`: command git_checkout missing required key path"},
      {"git_status", R"({"path":"/nonexistent/x"})", false, "The folder /nonexistent/x no longer exists"},
      {"git_worktrees", R"({"path":"@"})", true,
       R"([{"path":")" + repo + R"(","branch":"main","head":")" +
           testing::git_setup(repo, {"rev-parse", "HEAD"}).substr(0, 40) + R"(","is_main":true,"prunable":false}])"},
  });
}

TEST_F(ProjectRoutes, FilesAndInspection) {
  // A plain folder, not a repository, so inspect_project reports is_git false and branch null.
  repo = t.dir("proj");
  t.file("proj/a.txt", "hi\n");
  // size is 3 for the three bytes of "hi\n"; an absent, null or empty rel each list the folder
  // itself.
  const std::string listing = R"([{"name":"a.txt","path":"a.txt","is_dir":false,"size":3}])";
  // write_file only replaces an existing file, and the é it writes comes back from read_file as
  // its two UTF-8 bytes. '~' expands to the sandbox's home folder, so ~/../proj reaches the same
  // folder, and inspect_project reports that path without normalizing it.
  check({
      {"list_dir", R"({"path":"@"})", true, listing},
      {"list_dir", R"({"path":"@","rel":null})", true, listing},
      {"list_dir", R"({"path":"@","rel":""})", true, listing},
      {"list_dir", R"({"path":"@","rel":7})", false,
       "invalid args `rel` for command `list_dir`: invalid type: integer `7`, expected a string"},
      {"read_file", R"({"path":"@","rel":"a.txt"})", true,
       R"({"path":"a.txt","text":"hi\n","lines":1,"truncated":false,"language":"text","utf8":true,"cut_lines":0})"},
      {"read_file", R"({"path":"@"})", false,
       "invalid args `rel` for command `read_file`: command read_file missing required key rel"},
      {"write_file", R"({"path":"@","rel":"a.txt"})", false,
       "invalid args `text` for command `write_file`: command write_file missing required key text"},
      {"write_file", R"({"path":"@","rel":"new.txt","text":"x"})", false, "no such path: new.txt"},
      {"write_file", R"({"path":"@","rel":"a.txt","text":"\u00e9\n"})", true, "null"},
      {"read_file", R"({"path":"~/../proj","rel":"a.txt"})", true,
       "{\"path\":\"a.txt\",\"text\":\"\xC3\xA9\\n\",\"lines\":1,\"truncated\":false,\"language\":\"text\",\"utf8\":"
       "true,\"cut_lines\":0}"},
      {"inspect_project", R"({"path":"~/../proj"})", true,
       R"({"name":"proj","path":")" + t.str() + R"(/home/../proj","is_git":false,"branch":null})"},
      {"inspect_project", R"({"path":"~/nope"})", false, "not a directory: ~/nope"},
      // the folders gone since they were added, as the page named them
      {"missing_folders", R"({"paths":["@","~/nope","@/a.txt/x","/nonexistent/y"]})", true,
       R"(["~/nope",")" + repo + R"(/a.txt/x","/nonexistent/y"])"},
      {"missing_folders", R"({"paths":[]})", true, "[]"},
  });
}

}  // namespace
}  // namespace vorn
