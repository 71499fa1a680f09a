// Times the program's commands through its own router against the bare system work each wraps:
//   git_status  against git status --porcelain=v2 alone (same arguments, same environment)
//   list_dir    against readdir plus one lstat per entry
//   read_file   against open and read of the whole file
// Usage: command_bench REPO WIDE_ROOT FILE_ROOT FILE_REL ROUNDS
// Prints one JSON object per line: {"id", "ms", "ref_ms", "runs", "note"}; times are medians.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/json.h"
#include "support/test_app.h"

extern char** environ;

namespace {

using desk::Json;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One routed call, timed from dispatch to the answer's JSON text, through the tests' handle, which
// holds the command worker as the program does; a failed call ends the run.
double routed(vorn::testing::TestApp& app, const std::string& command, const Json& args,
              std::string* answer = nullptr) {
  auto start = Clock::now();
  vorn::testing::Answer reply = vorn::testing::call(app, command, args);
  double ms = since(start);
  if (!reply.handled || !reply.ok) {
    std::fprintf(stderr, "command_bench: %s failed: %s\n", command.c_str(), reply.text.c_str());
    std::exit(1);
  }
  if (answer) *answer = std::move(reply.text);
  return ms;
}

// git with the status arguments and the same environment additions, its output read whole.
double git_alone(const std::string& dir) {
  std::vector<std::string> env_texts;
  for (char** e = environ; *e; ++e) env_texts.emplace_back(*e);
  env_texts.emplace_back("GIT_OPTIONAL_LOCKS=0");
  env_texts.emplace_back("GIT_TERMINAL_PROMPT=0");
  std::vector<char*> envp;
  for (auto& t : env_texts) envp.push_back(t.data());
  envp.push_back(nullptr);
  const char* argv[] = {"git", "status", "--porcelain=v2", "--branch", "--untracked-files=all", nullptr};

  auto start = Clock::now();
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid;
  if (posix_spawnp(&pid, "git", &actions, nullptr, const_cast<char**>(argv), envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  double ms = since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
    std::fprintf(stderr, "command_bench: git status failed in %s\n", dir.c_str());
    std::exit(1);
  }
  return ms;
}

double readdir_lstat(const std::string& dir, size_t* count) {
  auto start = Clock::now();
  DIR* d = opendir(dir.c_str());
  if (!d) std::abort();
  size_t n = 0;
  struct stat st;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++n;
  }
  closedir(d);
  *count = n;
  return since(start);
}

double read_whole(const std::string& file, size_t* size) {
  auto start = Clock::now();
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct stat st;
  fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  for (ssize_t n; got < bytes.size() && (n = read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
    got += static_cast<size_t>(n);
  close(fd);
  *size = got;
  return since(start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char* id, const std::vector<double>& ms, const std::vector<double>& ref, const std::string& note) {
  Json line = {{"id", id}, {"ms", median(ms)}, {"ref_ms", median(ref)}, {"runs", ms.size()}, {"note", note}};
  std::printf("%s\n", line.dump().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: command_bench REPO WIDE_ROOT FILE_ROOT FILE_REL ROUNDS\n");
    return 2;
  }
  std::string repo = argv[1], wide = argv[2], file_root = argv[3], file_rel = argv[4];
  int rounds = std::max(1, std::atoi(argv[5]));
  vorn::testing::TestApp app;

  {
    // One untimed round each first: the file cache and git's own caches warm alike for both.
    std::string answer;
    git_alone(repo);
    routed(app, "git_status", {{"path", repo}}, &answer);
    size_t changes = Json::parse(answer)["changes"].size();
    std::vector<double> ms, ref;
    // Alternating which goes first, so neither always runs on the other's warmed caches.
    for (int i = 0; i < rounds; ++i) {
      if (i % 2) ms.push_back(routed(app, "git_status", {{"path", repo}}));
      ref.push_back(git_alone(repo));
      if (!(i % 2)) ms.push_back(routed(app, "git_status", {{"path", repo}}));
    }
    print("git_status", ms, ref, std::to_string(changes) + " changes");
  }
  {
    std::string answer;
    size_t count = 0;
    readdir_lstat(wide, &count);
    routed(app, "list_dir", {{"path", wide}}, &answer);
    size_t entries = Json::parse(answer).size();
    std::vector<double> ms, ref;
    for (int i = 0; i < rounds; ++i) {
      ref.push_back(readdir_lstat(wide, &count));
      ms.push_back(routed(app, "list_dir", {{"path", wide}}));
    }
    print("list_dir", ms, ref, std::to_string(entries) + " entries");
  }
  {
    std::string answer;
    size_t size = 0;
    std::string whole = file_root + "/" + file_rel;
    read_whole(whole, &size);
    routed(app, "read_file", {{"path", file_root}, {"rel", file_rel}}, &answer);
    std::vector<double> ms, ref;
    for (int i = 0; i < rounds * 4; ++i) {
      ref.push_back(read_whole(whole, &size));
      ms.push_back(routed(app, "read_file", {{"path", file_root}, {"rel", file_rel}}));
    }
    print("read_file", ms, ref, std::to_string(size) + " bytes, answer " + std::to_string(answer.size()) + " bytes");
  }
  return 0;
}
