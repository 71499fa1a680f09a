// The single instance: a later launch (a program built on desk, which must end with status 0 before it
// needs a display) handing over to a running instance, the places an instance takes and refuses, starts
// at the same moment, and connections that never finish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "desk/unique_fd.h"
#include "runtime/single_instance.h"
#include "scoped_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("desk-si-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
  TempDir() {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
  }
  ~TempDir() { fs::remove_all(path); }
};

struct Launches {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<desk::LaterLaunch> seen;

  // The instance's callback, keeping each launch it is handed.
  auto recorder() {
    return [this](desk::LaterLaunch launch) {
      std::lock_guard lock(mutex);
      seen.push_back(std::move(launch));
      changed.notify_all();
    };
  }

  bool wait_for(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 60s, [&] { return seen.size() >= n; });
  }
};

std::vector<std::string> environment_for(const fs::path& runtime_dir, const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_dir.string(), "HOME=" + runtime_dir.string(),
                                  "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// A started program with its standard input and output on pipes.
struct Child {
  pid_t pid = -1;
  desk::UniqueFd in;
  desk::UniqueFd out;

  Child() = default;
  Child(Child&& other) noexcept
      : pid(std::exchange(other.pid, -1)), in(std::move(other.in)), out(std::move(other.out)) {}
  Child& operator=(Child&&) = delete;

  static Child start(const std::string& bin, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const fs::path& cwd) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return {};
    std::vector<std::string> env_text = env;
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = {bin};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    Child child;
    int rc = posix_spawn(&child.pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    child.in.reset(to_child[1]);
    child.out.reset(from_child[0]);
    if (rc != 0) child.pid = -1;
    return child;
  }

  // The exit status; ends the child when it is still running after the limit, which only a hang allows.
  int wait(std::chrono::milliseconds limit = 120s) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(5ms);
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // One line of its output, waiting for it (empty at the end of the output or after a hang's limit).
  std::string line(std::chrono::milliseconds limit = 120s) {
    std::string text;
    auto until = std::chrono::steady_clock::now() + limit;
    char c;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{out.get(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out.get(), &c, 1) != 1) break;
      if (c == '\n') return text;
      text += c;
    }
    return text;
  }

  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Runs the later-launch program with a private runtime folder and no display; returns its exit status.
int launch_program(const fs::path& runtime_dir, const fs::path& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) {
  Child child = Child::start(DESK_LATER_LAUNCH, args, environment_for(runtime_dir, env), cwd);
  if (child.pid < 0) return -1;
  return child.wait();
}

desk::InstanceClaim claim_in(const fs::path& runtime_dir) {
  desk_test::ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime_dir.string());
  return desk::claim_instance(desk::single_instance_places(DESK_TEST_IDENTIFIER), desk::LaterLaunch{{"test"}, "/"});
}

void bind_socket(const fs::path& path, bool listen) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  if (listen) {
    ASSERT_EQ(::listen(fd, 4), 0);
    return;  // left open for the test's life, as a listener that takes no lock would be
  }
  ::close(fd);
}

TEST(SingleInstance, LaterLaunchHandsOverArgumentsStartupIdAndEndsWithZero) {
  TempDir runtime;
  TempDir work;
  auto places = [&] {
    desk_test::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path.string());
    return desk::single_instance_places(DESK_TEST_IDENTIFIER);
  }();
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[0].socket, (runtime.path / DESK_TEST_IDENTIFIER ".sock").string());
  EXPECT_EQ(places[0].private_folder, "");

  auto claim = claim_in(runtime.path);
  ASSERT_EQ(claim.outcome, desk::InstanceClaim::Outcome::Claimed) << claim.why;
  EXPECT_EQ(claim.slot.path, places[0].socket);
  Launches launches;
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, std::move(claim.slot), launches.recorder());
  ASSERT_TRUE(server) << server.error();

  EXPECT_EQ(launch_program(runtime.path, work.path, {"--flag", "two words"}, {"DESKTOP_STARTUP_ID=launcher-1_TIME42"}),
            0);
  EXPECT_EQ(launch_program(runtime.path, work.path, {}, {"XDG_ACTIVATION_TOKEN=wayland-token"}), 0);
  ASSERT_TRUE(launches.wait_for(2));
  {
    std::lock_guard lock(launches.mutex);
    const auto& first = launches.seen[0];
    ASSERT_EQ(first.args.size(), 3u);
    EXPECT_EQ(fs::path(first.args[0]).filename(), fs::path(DESK_LATER_LAUNCH).filename());
    EXPECT_EQ(first.args[1], "--flag");
    EXPECT_EQ(first.args[2], "two words");
    EXPECT_EQ(fs::canonical(first.cwd), fs::canonical(work.path));
    EXPECT_EQ(first.startup_id, "launcher-1_TIME42");
    EXPECT_EQ(first.activation_token, "");
    EXPECT_EQ(launches.seen[1].args.size(), 1u);
    EXPECT_EQ(launches.seen[1].startup_id, "");
    EXPECT_EQ(launches.seen[1].activation_token, "wayland-token");
  }

  // While it runs, its place is taken: a claim in this process too hands over instead.
  EXPECT_EQ(claim_in(runtime.path).outcome, desk::InstanceClaim::Outcome::HandedOver);
  server->reset();
  EXPECT_FALSE(fs::exists(places[0].socket)) << "the socket is removed when the instance ends";
  // Once it has ended, the place is free again.
  auto again = claim_in(runtime.path);
  EXPECT_EQ(again.outcome, desk::InstanceClaim::Outcome::Claimed) << again.why;
}

// What may lie at the usual place before a start, and where the start then listens.
TEST(SingleInstance, StaleSocketsAreReplacedAndWhatIsNotOursMovesToTheFallback) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& socket)> lay;
    bool usual_place;  // the instance listens at the usual place; else at the private fallback
  } cases[] = {
      {"nothing", [](const fs::path&) {}, true},
      {"a stale socket of ours", [](const fs::path& s) { bind_socket(s, false); }, true},
      {"a folder", [](const fs::path& s) { fs::create_directories(s / "inside"); }, false},
      {"a plain file", [](const fs::path& s) { std::ofstream(s) << "not a socket"; }, false},
      {"a lock file that is a link", [](const fs::path& s) { fs::create_symlink("/dev/null", s.string() + ".lock"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir runtime;
    fs::path usual = runtime.path / DESK_TEST_IDENTIFIER ".sock";
    c.lay(usual);
    auto claim = claim_in(runtime.path);
    ASSERT_EQ(claim.outcome, desk::InstanceClaim::Outcome::Claimed) << claim.why;
    if (c.usual_place) {
      EXPECT_EQ(claim.slot.path, usual.string());
    } else {
      fs::path fallback = runtime.path / DESK_TEST_IDENTIFIER / "instance.sock";
      EXPECT_EQ(claim.slot.path, fallback.string());
      struct stat st;
      ASSERT_EQ(::lstat(fallback.parent_path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "the fallback folder is private";
    }
    // A later launch finds the instance wherever it listens.
    Launches launches;
    desk::Runtime rt;
    auto server = desk::SingleInstanceServer::start(rt, std::move(claim.slot), launches.recorder());
    ASSERT_TRUE(server) << server.error();
    EXPECT_EQ(launch_program(runtime.path, runtime.path, {"later"}), 0);
    ASSERT_TRUE(launches.wait_for(1));
    server->reset();
    if (!c.usual_place) {
      // What was not ours is left as it was.
      EXPECT_TRUE(fs::exists(fs::symlink_status(usual)) || fs::is_symlink(usual.string() + ".lock"));
      EXPECT_FALSE(fs::is_socket(usual));
    }
  }
}

// A listener at the usual place that takes no lock (an older instance) is live: it gets the launch,
// and its socket is neither removed nor replaced.
TEST(SingleInstance, ALiveSocketIsNeverRemoved) {
  TempDir runtime;
  fs::path usual = runtime.path / DESK_TEST_IDENTIFIER ".sock";
  desk::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, usual.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener.get(), 4), 0);
  struct stat before;
  ASSERT_EQ(::lstat(usual.c_str(), &before), 0);
  // Answers the first connection that sends a whole message, as an instance would.
  std::string received;
  std::thread answer([&] {
    for (;;) {
      desk::UniqueFd c(::accept(listener.get(), nullptr, nullptr));
      if (c.get() < 0) return;
      std::string text;
      char buf[512];
      ssize_t n;
      while ((n = ::recv(c.get(), buf, sizeof buf, 0)) > 0) text.append(buf, static_cast<size_t>(n));
      if (text.empty()) continue;  // a probe
      received = text;
      ::send(c.get(), "ok", 2, MSG_NOSIGNAL);
      return;
    }
  });
  auto claim = claim_in(runtime.path);
  answer.join();
  EXPECT_EQ(claim.outcome, desk::InstanceClaim::Outcome::HandedOver) << claim.why;
  EXPECT_NE(received.find("\"test\""), std::string::npos) << received;
  struct stat after;
  ASSERT_EQ(::lstat(usual.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the live socket was replaced";
}

// A listening instance's socket that belongs to someone else (a shared folder) never gets our
// arguments: the start listens at its own fallback, where later launches find it.
TEST(SingleInstance, ASocketOfAnotherUserIsLeftAloneAndTheFallbackIsUsed) {
  TempDir runtime;
  fs::path usual = runtime.path / DESK_TEST_IDENTIFIER ".sock";
  bind_socket(usual, true);
  if (::lchown(usual.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "giving the socket to another user needs privileges: " << std::strerror(errno);

  auto refused = desk::hand_over(usual.string(), desk::LaterLaunch{{"secret"}, "/"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), usual.string() + " is not a socket of this user");

  auto claim = claim_in(runtime.path);
  ASSERT_EQ(claim.outcome, desk::InstanceClaim::Outcome::Claimed) << claim.why;
  EXPECT_EQ(claim.slot.path, (runtime.path / DESK_TEST_IDENTIFIER / "instance.sock").string());
  Launches launches;
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, std::move(claim.slot), launches.recorder());
  ASSERT_TRUE(server) << server.error();
  EXPECT_EQ(launch_program(runtime.path, runtime.path, {"mine"}), 0);
  ASSERT_TRUE(launches.wait_for(1));
  {
    std::lock_guard lock(launches.mutex);
    EXPECT_EQ(launches.seen[0].args.back(), "mine");
  }
  EXPECT_TRUE(fs::exists(fs::symlink_status(usual))) << "another user's socket was removed";
  server->reset();
}

// Two starts released at the same moment, twenty times: one instance each time, which the other
// reaches and hands its launch to.
TEST(SingleInstance, SimultaneousStartsLeaveOneInstance) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir runtime;
    auto env = environment_for(runtime.path, {});
    Child a = Child::start(DESK_INSTANCE_CONTENDER, {"a"}, env, runtime.path);
    Child b = Child::start(DESK_INSTANCE_CONTENDER, {"b"}, env, runtime.path);
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    ASSERT_EQ(::write(a.in.get(), "g", 1), 1);
    ASSERT_EQ(::write(b.in.get(), "g", 1), 1);
    // The one that hands over ends; the instance keeps running until its input closes.
    pid_t first = -1;
    int status = 0;
    auto until = std::chrono::steady_clock::now() + 120s;
    while (first <= 0 && std::chrono::steady_clock::now() < until) {
      first = ::waitpid(-1, &status, WNOHANG);
      if (first == 0) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(first == a.pid || first == b.pid) << "neither start ended: two instances";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the later start's status " << status;
    bool a_ended = first == a.pid;
    Child& ended = a_ended ? a : b;
    Child& instance = a_ended ? b : a;
    ended.pid = -1;
    EXPECT_EQ(instance.line(), "instance");
    EXPECT_EQ(instance.line(), std::string("launch ") + (a_ended ? "a" : "b") + " ");
    instance.in.reset();
    EXPECT_EQ(instance.wait(), 0);
  }
}

// A client that connects and then sends a byte now and then (or nothing) holds only its own
// connection: a launch beside it is taken, and the slow one is cut off after its deadline.
TEST(SingleInstance, ASlowClientDoesNotHoldTheListener) {
  TempDir runtime;
  auto claim = claim_in(runtime.path);
  ASSERT_EQ(claim.outcome, desk::InstanceClaim::Outcome::Claimed) << claim.why;
  std::string path = claim.slot.path;
  Launches launches;
  desk::Runtime rt;
  auto server = desk::SingleInstanceServer::start(rt, std::move(claim.slot), launches.recorder());
  ASSERT_TRUE(server) << server.error();

  std::vector<desk::UniqueFd> slow;
  for (int i = 0; i < 12; ++i) {
    desk::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(fd.get(), "{", 1, MSG_NOSIGNAL), 1);
    slow.push_back(std::move(fd));
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      for (auto& fd : slow) ::send(fd.get(), " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(300ms);
    }
  });
  EXPECT_EQ(launch_program(runtime.path, runtime.path, {"beside"}), 0);
  ASSERT_TRUE(launches.wait_for(1));
  {
    std::lock_guard lock(launches.mutex);
    EXPECT_EQ(launches.seen[0].args.back(), "beside");
  }
  // Each slow connection is closed by the instance, though it never stopped sending.
  for (auto& fd : slow) {
    char buf[16];
    pollfd p{fd.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 60000), 1) << "a slow connection was never cut off";
    EXPECT_LE(::recv(fd.get(), buf, sizeof buf, MSG_DONTWAIT), 0) << "a slow connection was answered";
  }
  trickling = false;
  trickle.join();
  {
    std::lock_guard lock(launches.mutex);
    EXPECT_EQ(launches.seen.size(), 1u);
  }
  server->reset();
}

}  // namespace
