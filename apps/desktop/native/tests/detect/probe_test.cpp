#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "detect/probe.h"
#include "probe_sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::testing::Probes;

TEST_F(Probes, FirstLineOfOutput) {
  struct Case {
    const char* body;
    std::optional<std::string> want;
  } cases[] = {
      {"printf 'v1.2\\r\\nmore\\n'", "v1.2"},
      {"printf '  git version 2.39  \\n'", "git version 2.39"},
      {"printf 'no newline'", "no newline"},
      {"printf '\\r\\nlater text\\n'", std::nullopt},
      {"printf '\\n\\n'", std::nullopt},
      {"printf ' \\t '", std::nullopt},
      {"true", std::nullopt},
      {"echo only-on-stderr >&2", std::nullopt},
      {"echo printed; exit 3", "printed"},
      {"printf 'caf\\351\\n'", "caf\xEF\xBF\xBD"},
      {"echo \"$1\"", "--flag"},  // the argument reaches it
      {"case \"$PATH\" in *.cargo/bin*) echo widened;; esac", "widened"},
      {"read x && echo stdin-had-data || echo stdin-empty", "stdin-empty"},
  };
  for (const Case& c : cases) {
    auto program = script(root / "a" / "probe", c.body);
    EXPECT_EQ(vorn::first_line_of(program.string(), "--flag"), c.want) << c.body;
  }
  EXPECT_EQ(vorn::first_line_of((root / "a" / "absent").string(), "--version"), std::nullopt);
}

TEST_F(Probes, HangingProbeIsBoundedKilledAndReaped) {
  struct Case {
    const char* what;
    const char* body;
  } cases[] = {
      // Holds stdout open through a child of its own, as a hung program would.
      {"silent", "echo early; /bin/sleep 30 & /bin/sleep 30"},
      // Never stops printing.
      {"endless output", "exec /usr/bin/yes 1.0"},
      {"trickle", "while :; do echo 1.0; /bin/sleep 0.05; done"},
      // Closes its output, then goes on running.
      {"closed output", "echo 1.0; exec >&-; /bin/sleep 30"},
  };
  for (const Case& c : cases) {
    auto program = script(root / "a" / "hang", c.body);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(vorn::first_line_of(program.string(), "--version", 300ms), std::nullopt) << c.what;
    // Each program would hold a probe that ignored its limit for 30 s or for ever.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << c.what;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << c.what;  // no child left, not even a zombie
  }
}

TEST(ProbeOutput, TheLimitHoldsHoweverSteadilyDataArrives) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* what;
    std::function<int()> open;  // a descriptor to read
    std::optional<std::string> want;
  } cases[] = {
      // Always readable, never at its end: a program that prints without pause, deterministically.
      {"endless", [] { return ::open("/dev/zero", O_RDONLY | O_CLOEXEC); }, std::nullopt},
      {"silent and open",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) return -1;
         return fds[0];  // the write end stays open
       },
       std::nullopt},
      {"ended",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) return -1;
         if (::write(fds[1], "1.0\n", 4) != 4) return -1;
         ::close(fds[1]);
         return fds[0];
       },
       std::string("1.0\n")},
  };
  for (const Case& c : cases) {
    // In a child, so that a read that never ends fails the test instead of holding it.
    EXPECT_EXIT(
        {
          ::alarm(60);
          int fd = c.open();
          auto start = std::chrono::steady_clock::now();
          auto got = vorn::read_until(fd, start + 200ms);
          bool prompt = std::chrono::steady_clock::now() - start < 30s;
          std::_Exit(fd >= 0 && got == c.want && prompt ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
  }
}

TEST_F(Probes, SearchPathOrderAndWhich) {
  const std::string home = (root / "home").string();
  const std::string added = home + "/.local/bin:" + home + "/.bun/bin:" + home + "/.cargo/bin:" + home +
                            "/.npm-global/bin:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin";
  EXPECT_EQ(vorn::tool_search_path(), (root / "a").string() + ":" + (root / "b").string() + ":" + added);
  script(root / "b" / "vorn-t1", "true");
  script(root / "home/.bun/bin/vorn-t1", "true");
  EXPECT_EQ(vorn::which("vorn-t1"), (root / "b" / "vorn-t1").string());
  fs::create_directories(root / "a" / "vorn-t2");  // a folder of that name is passed over
  script(root / "home/.cargo/bin/vorn-t2", "true");
  EXPECT_EQ(vorn::which("vorn-t2"), (root / "home/.cargo/bin/vorn-t2").string());
  EXPECT_EQ(vorn::which("vorn-t3"), std::nullopt);

  setenv("PATH", ((root / "a").string() + "/::").c_str(), 1);  // trailing slash, empty entries
  script(root / "a" / "vorn-t4", "true");
  EXPECT_EQ(vorn::which("vorn-t4"), (root / "a" / "vorn-t4").string());

  // One entry that is not UTF-8 costs only itself.
  setenv("PATH", ("/opt/caf\xe9/bin:" + (root / "b").string()).c_str(), 1);
  EXPECT_EQ(vorn::tool_search_path(), (root / "b").string() + ":" + added);

  // The folder a probe runs from is never searched, whatever PATH says.
  script(root / "a" / "vorn-t5", "true");
  ASSERT_EQ(::chdir((root / "a").c_str()), 0);
  setenv("PATH", ".:a::", 1);
  EXPECT_EQ(vorn::which("vorn-t5"), std::nullopt);
  ASSERT_EQ(::chdir("/"), 0);

  unsetenv("PATH");
  unsetenv("HOME");
  EXPECT_EQ(vorn::tool_search_path(), "/home/linuxbrew/.linuxbrew/bin:/usr/local/bin");
  setenv("HOME", "/h\xff", 1);  // not UTF-8: no home folders
  EXPECT_EQ(vorn::tool_search_path(), "/home/linuxbrew/.linuxbrew/bin:/usr/local/bin");
}

TEST_F(Probes, DefaultShell) {
  struct Case {
    const char* value;  // nullptr: unset
    const char* want;
  } cases[] = {{"/usr/bin/fish", "/usr/bin/fish"}, {"", ""}, {nullptr, "/bin/bash"}, {"/bin/\xff", "/bin/bash"}};
  for (const Case& c : cases) {
    if (c.value)
      setenv("SHELL", c.value, 1);
    else
      unsetenv("SHELL");
    EXPECT_EQ(vorn::default_shell(), c.want);
  }
}

}  // namespace
