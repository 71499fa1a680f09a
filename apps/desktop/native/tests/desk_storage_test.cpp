// Local storage across exits: a page that writes and asks for the exit in the same moment finds the
// write on the next start. WebKit commits local storage in its network process, later than the write;
// here that process is held up for a while, as on a loaded machine, and whatever of the run is still
// alive once it has exited is killed, as the end of a desktop session does.
#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk/app.h"
#include "desk/src/helper_processes.h"
#include "desk_xvfb.h"

namespace {

// Each run counts itself in local storage and exits with the count it found.
const char kPage[] = R"HTML(<!doctype html><html><head><title>storage</title></head><body><script>
const found = Number(localStorage.getItem("runs") ?? "0");
localStorage.setItem("runs", String(found + 1));
window.__DESK__.invoke("finish", { found });
</script></body></html>)HTML";

std::vector<unsigned char> compress(std::string_view text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

bool is_network_process(pid_t pid) {
  return desk::detail::command_line(pid).find("WebKitNetworkProcess") != std::string::npos;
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
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  static const auto page = compress(kPage);
  static const desk::EmbeddedAsset table[] = {{"/index.html", page}};
  desk::Context ctx;
  ctx.config = {"StorageTest", "1.0.0", "dev.desk.test.storage", {}};
  desk::WindowOptions main;
  main.label = "main";
  main.title = "Storage Test";
  main.size = {320, 240};
  ctx.config.windows.push_back(main);
  ctx.capability = {"test", {"main"}, {}};
  ctx.assets = desk::Assets(table);
  desk::Builder builder;
  builder.invoke_handler(&handle);
  auto app = builder.build(std::move(ctx));
  g_timeout_add_seconds(
      90, [](gpointer) -> gboolean {
        std::fprintf(stderr, "the page did not finish\n");
        std::_Exit(101);
      },
      nullptr);
  (*app)->run(nullptr);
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
