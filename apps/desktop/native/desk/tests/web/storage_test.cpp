// Local storage across exits: a page that writes and asks for the exit in the same moment finds the
// write on the next start. WebKit commits local storage in its network process, later than the write;
// here that process is held up for a while, as on a loaded machine, and whatever of the run is still
// alive once it has exited is killed, as the end of a desktop session does.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk/app.h"
#include "page_app.h"
#include "runtime/helper_processes.h"
#include "xvfb.h"

namespace {

// Each run counts itself in local storage and exits with the count it found.
const char kPage[] = R"HTML(<!doctype html><html><head><title>storage</title></head><body><script>
const found = Number(localStorage.getItem("runs") ?? "0");
localStorage.setItem("runs", String(found + 1));
window.__DESK__.invoke("finish", { found });
</script></body></html>)HTML";

bool is_network_process(pid_t pid) {
  auto args = desk::detail::command_line(pid);
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& arg) { return arg.find("WebKitNetworkProcess") != std::string::npos; });
}

// Stops the network process and leaves a process of the run that lets it go on a second later.
void hold_up_network_process() {
  for (pid_t pid : desk::detail::webkit_helper_children()) {
    if (!is_network_process(pid)) continue;
    ::kill(pid, SIGSTOP);
    std::string resume = "sleep 1; kill -CONT " + std::to_string(pid);
    const char* argv[] = {"/bin/sh", "-c", resume.c_str(), nullptr};
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
  }
}

bool handle(desk::AppHandle& app, desk::Invoke& call) {
  if (call.command() != "finish") return false;
  int found = call.payload().json().value("found", -1);
  call.resolver().resolve(nullptr);
  hold_up_network_process();
  app.exit(found >= 0 && found < 100 ? found : 100);
  return true;
}

// Runs in the death-test child: never returns.
void run_page(const std::string& display, const std::string& home) {
  // A process group of its own, which the test ends once the run has exited.
  ::setpgid(0, 0);
  std::ofstream(home + "/group") << ::getpid();
  desk_test::run_page({.html = kPage,
                       .product = "StorageTest",
                       .identifier = "dev.desk.test.storage",
                       .title = "Storage Test",
                       .size = {320, 240},
                       .handler = &handle,
                       .unfinished_code = 101},
                      display, home);
}

TEST(DeskStorage, AWriteMadeAsTheExitIsAskedForIsThereOnTheNextStart) {
  desk_test::Xvfb xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  auto home = std::filesystem::temp_directory_path() / ("desk-storage-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  GTEST_FLAG_SET(death_test_style, "fast");
  // Each start must find every run before it.
  for (int run = 0; run < 4 && !HasFailure(); ++run) {
    EXPECT_EXIT(run_page(xvfb.display(), home.string()), testing::ExitedWithCode(run), "") << "start " << run;
    pid_t group = 0;
    std::ifstream(home / "group") >> group;
    if (group > 1) ::kill(-group, SIGKILL);
  }
  std::filesystem::remove_all(home);
}

}  // namespace
