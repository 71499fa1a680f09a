// A real web view on a private X server: a page drives the bridge and reports what it saw.
#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "desk/app.h"
#include "desk/permissions.h"
#include "desk/src/web_host.h"
#include "desk_xvfb.h"

namespace {

// The page runs each check against window.__DESK__, collects the names of the failed ones, and
// always ends by invoking finish, which sets the process exit code.
const char kPage[] = R"HTML(<!doctype html><html><head><title>page</title></head><body><script>
(async () => {
  const D = window.__DESK__;
  const failures = [];
  const check = (name, ok) => { if (!ok) failures.push(name); };
  const rejection = async (p) => { try { await p; return "resolved"; } catch (e) { return e; } };
  try {
    const echoed = await D.invoke("echo", { a: 1, skipped: undefined, nested: { b: [1, "x"] } });
    check("echo drops undefined keys", JSON.stringify(echoed) === '{"a":1,"nested":{"b":[1,"x"]}}');
    check("rejects with the plain string", (await rejection(D.invoke("fail"))) === "boom");
    check("unknown command", (await rejection(D.invoke("nope "))) === "Command nope  not found");
    check("built-in title", (await D.invoke("plugin:window|title")) === "Bridge Test");
    for (const cmd of ["plugin:window|set_size", "plugin:window|show", "plugin:window|start_dragging",
                       "plugin:dialog|message", "plugin:dialog|save"]) {
      const e = await rejection(D.invoke(cmd, {}));
      check("refused " + cmd, typeof e === "string" && e.includes(cmd));
    }
    const c = await rejection(confirm("sure?"));
    check("confirm is refused", typeof c === "string" && c.includes("plugin:dialog|confirm"));
    check("prompt untouched", String(window.prompt).includes("[native code]"));
    check("raw bytes payload", (await D.invoke("bytes", new Uint8Array([1, 2, 250]))) === 253);
    check("answer from another thread", (await D.invoke("later", { value: "x" })) === "x");
    const got = [];
    let handle = "";
    await new Promise((resolve) => {
      const ch = D.channel((m) => { got.push(m.n); if (m.last) resolve(); });
      handle = JSON.stringify(ch);
      D.invoke("stream", { onEvent: ch, count: 5000 });
    });
    check("channel handle text", /^"__CHANNEL__:\d+"$/.test(handle));
    check("channel delivers once, in order", got.length === 5000 && got.every((n, i) => n === i));
    const bad = await rejection(D.invoke("stream", { onEvent: "nope", count: 1 }));
    check("bad channel handle", typeof bad === "string" && bad.includes("__CHANNEL__:") && !bad.includes("invalid args"));
  } catch (e) {
    failures.push("threw: " + e);
  }
  D.invoke("finish", { failures });
})();
</script></body></html>)HTML";

// Brotli-compresses text at quality 5 for the embedded asset table; the buffer starts at the
// encoder's worst-case bound and is cut to the size the encoder writes back.
std::vector<unsigned char> compress(std::string_view text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// Returns false for unknown names so the framework rejects them itself, as the page's "Command
// nope  not found" check expects.
bool handle(desk::AppHandle& app, desk::Invoke& call) {
  const std::string& cmd = call.command();
  const desk::Json& args = call.payload().json();
  const desk::Resolver& r = call.resolver();
  if (cmd == "echo") {
    r.resolve(args);
  } else if (cmd == "fail") {
    r.reject("boom");
  } else if (cmd == "bytes") {
    int sum = 0;
    for (auto b : call.payload().bytes()) sum += b;
    // The page sends 1, 2 and 250 and expects 253; a JSON payload is rejected.
    if (call.payload().is_bytes()) r.resolve(sum);
    else r.reject("not bytes");
  } else if (cmd == "later") {
    // The resolver is copied into the task and resolves from another thread after the handler has
    // returned.
    app.spawn_task([r, value = args.value("value", "")] { r.resolve(value); });
  } else if (cmd == "stream") {
    // call.channel yields either a Channel or an error string; the page expects that string
    // without the "invalid args" frame.
    auto channel = call.channel(args.value("onEvent", desk::Json()));
    if (auto* error = std::get_if<std::string>(&channel)) {
      r.reject(*error);
      return true;
    }
    int count = args.value("count", 0);
    // Messages are sent from a task; the page checks that all count of them arrive once and in
    // order, and stops waiting at the one marked last.
    app.spawn_task([ch = std::get<desk::Channel>(channel), count] {
      for (int i = 0; i < count; ++i) ch.send({{"n", i}, {"last", i == count - 1}});
    });
    // Resolves at once, before streaming ends; the page does not await this invoke.
    r.resolve(nullptr);
  } else if (cmd == "finish") {
    const auto& failures = args["failures"];
    for (const auto& f : failures) std::fprintf(stderr, "page check failed: %s\n", f.get<std::string>().c_str());
    r.resolve(nullptr);
    // The exit status is 0 only when the page reported no failures, which is what EXPECT_EXIT
    // requires.
    app.exit(failures.empty() ? 0 : 1);
  } else {
    return false;
  }
  return true;
}

// Runs in the death-test child: never returns.
void run_page(const std::string& display, const std::string& home) {
  // Points GTK at the private X server and keeps the web view's data and cache under the temporary
  // home; NO_AT_BRIDGE keeps it off the accessibility bus.
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  // Static, so the compressed page and the table that points at it stay alive for the whole run.
  static const auto page = compress(kPage);
  static const desk::EmbeddedAsset table[] = {{"/index.html", page}};
  desk::Context ctx;
  ctx.config = {"BridgeTest", "1.0.0", "dev.desk.test.bridge", {}};
  desk::WindowOptions main;
  main.label = "main";
  main.title = "Bridge Test";
  main.size = {640, 480};
  ctx.config.windows.push_back(main);
  // Only plugin:window|title and plugin:dialog|open are granted, so the page's other plugin calls
  // and confirm() are refused.
  ctx.capability = {"test", {"main"}, {"plugin:window|title", "plugin:dialog|open"}};
  ctx.assets = desk::Assets(table);
  desk::Builder builder;
  builder.plugin_dialog().invoke_handler(&handle);
  auto app = builder.build(std::move(ctx));
  // A watchdog ends the child with code 2 if finish has not come within 90 seconds, so a hang
  // becomes a failure.
  g_timeout_add_seconds(
      90, [](gpointer) -> gboolean {
        std::fprintf(stderr, "the page did not finish\n");
        std::_Exit(2);
      },
      nullptr);
  app->run(nullptr);
}

TEST(DeskBridge, PageCallsCommandsAndReceivesChannels) {
  desk_test::Xvfb xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  // A per-process temporary home, so concurrent runs do not share web view data.
  auto home = std::filesystem::temp_directory_path() / ("desk-bridge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  // The fast style forks the child directly, and there run_page builds the whole app and exits
  // with the page's verdict; the empty matcher accepts any stderr.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(run_page(xvfb.display(), home.string()), testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(home);
}

// is_own_page accepts only the desk scheme with host exactly localhost and a path; a missing path,
// a lookalike host, another scheme or null is refused.
TEST(DeskBridge, OnlyTheApplicationsOwnPagesAreServed) {
  struct Case {
    const char* uri;
    bool own;
  } cases[] = {
      {"desk://localhost/index.html", true}, {"desk://localhost/", true},
      {"desk://localhost", false},           {"desk://localhost.evil/", false},
      {"desk://other/index.html", false},    {"http://localhost/index.html", false},
      {"about:blank", false},                {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(desk::detail::WebHost::is_own_page(c.uri), c.own) << (c.uri ? c.uri : "null");
}

}  // namespace
