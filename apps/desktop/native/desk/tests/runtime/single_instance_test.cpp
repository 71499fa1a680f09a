// The hand-over between a running instance (a listener in this process) and a later launch (a program
// built on desk, which must end with status 0 before it needs a display).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "runtime/single_instance.h"
#include "scoped_env.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("desk-si-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

struct Launches {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::vector<std::string>, std::string>> seen;

  // The instance's callback, keeping each launch it is handed.
  auto recorder() {
    return [this](std::vector<std::string> args, std::string cwd) {
      std::lock_guard lock(mutex);
      seen.emplace_back(std::move(args), std::move(cwd));
      changed.notify_all();
    };
  }

  bool wait_for(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen.size() >= n; });
  }
};

// Runs the program with a private runtime folder and no display; returns its exit status.
int launch_program(const fs::path& runtime_dir, const fs::path& cwd, const std::vector<std::string>& extra) {
  std::string bin = DESK_LATER_LAUNCH;
  std::vector<std::string> env_text = {"XDG_RUNTIME_DIR=" + runtime_dir.string(), "HOME=" + runtime_dir.string(),
                                       "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {bin};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SingleInstance, LaterLaunchHandsOverArgumentsAndEndsWithZero) {
  TempDir runtime;
  TempDir work;
  desk_test::ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime.path.string());
  std::string path = desk::single_instance_socket_path(DESK_TEST_IDENTIFIER);
  EXPECT_EQ(path, (runtime.path / DESK_TEST_IDENTIFIER ".sock").string());

  Launches launches;
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, path, launches.recorder());
  ASSERT_TRUE(server) << server.error();

  EXPECT_EQ(launch_program(runtime.path, work.path, {"--flag", "two words"}), 0);
  EXPECT_EQ(launch_program(runtime.path, work.path, {}), 0);
  ASSERT_TRUE(launches.wait_for(2));
  {
    std::lock_guard lock(launches.mutex);
    const auto& [args, cwd] = launches.seen[0];
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(fs::path(args[0]).filename(), fs::path(DESK_LATER_LAUNCH).filename());
    EXPECT_EQ(args[1], "--flag");
    EXPECT_EQ(args[2], "two words");
    EXPECT_EQ(fs::canonical(cwd), fs::canonical(work.path));
    EXPECT_EQ(launches.seen[1].first.size(), 1u);
  }
  server->reset();
  EXPECT_FALSE(fs::exists(path)) << "the socket is removed when the instance ends";
}

TEST(SingleInstance, StaleAndForeignSocketFiles) {
  TempDir dir;

  // A socket file nobody listens on: no instance; a new listener replaces it.
  std::string stale = (dir.path / "stale.sock").string();
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, stale.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  auto handed = desk::hand_over(stale, {"x"}, "/");
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_EQ(*handed, desk::HandOver::NoInstance);
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, stale, [](auto, auto) {});
  ASSERT_TRUE(server) << server.error();
  handed = desk::hand_over(stale, {"x"}, "/");
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_EQ(*handed, desk::HandOver::HandedOver);
  server->reset();

  // Missing: no instance. Not a socket: a failure, nothing is sent.
  handed = desk::hand_over((dir.path / "missing.sock").string(), {}, "/");
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_EQ(*handed, desk::HandOver::NoInstance);
  std::ofstream((dir.path / "plain.sock").string()) << "not a socket";
  handed = desk::hand_over((dir.path / "plain.sock").string(), {}, "/");
  ASSERT_FALSE(handed);
  EXPECT_FALSE(handed.error().empty());
}

// A listening instance's socket that belongs to someone else (a shared folder) never gets our
// arguments; the same socket back in our hands does.
TEST(SingleInstance, ASocketOfAnotherUserIsRefusedBeforeAnythingIsSent) {
  TempDir dir;
  std::string path = (dir.path / "instance.sock").string();
  Launches launches;
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, path, launches.recorder());
  ASSERT_TRUE(server) << server.error();
  if (::lchown(path.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "giving the socket to another user needs privileges: " << std::strerror(errno);

  auto refused = desk::hand_over(path, {"secret"}, "/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), path + " is not a socket of this user");

  ASSERT_EQ(::lchown(path.c_str(), ::getuid(), static_cast<gid_t>(-1)), 0);
  auto handed = desk::hand_over(path, {"mine"}, "/");
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_EQ(*handed, desk::HandOver::HandedOver);
  ASSERT_TRUE(launches.wait_for(1));
  std::lock_guard lock(launches.mutex);
  ASSERT_EQ(launches.seen.size(), 1u) << "the refused hand-over reached the instance";
  EXPECT_EQ(launches.seen[0].first, std::vector<std::string>{"mine"});
  server->reset();
}

}  // namespace
