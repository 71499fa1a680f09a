// A real web view on a private X server: a page drives the bridge and reports what it saw.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "desk/app.h"
#include "page_app.h"
#include "web/web_host.h"
#include "xvfb.h"

namespace {

// The page runs inside the web view and collects the names of failed checks. It keeps them in
// sessionStorage so they survive a reload. The first phase runs every check, leaves a flood
// stalled, marks the phase "reloaded" and reloads. The second phase waits for that producer to
// finish with all 100 messages sent. Both phases end with "finish". until polls every 25 ms for up
// to 2400 tries, about a minute, and a timeout becomes a named failure instead of a hang.
const char kPage[] = R"HTML(<!doctype html><html><head><title>page</title></head><body><script>
(async () => {
  const D = window.__DESK__;
  const failures = JSON.parse(sessionStorage.getItem("failures") || "[]");
  const check = (name, ok) => { if (!ok) failures.push(name); };
  const rejection = async (p) => { try { await p; return "resolved"; } catch (e) { return e; } };
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // A minute at most: the bound only catches a hang, on a machine however busy.
  const until = async (probe, what) => {
    for (let i = 0; i < 2400; i++) {
      const v = await probe();
      if (v) return v;
      await sleep(25);
    }
    failures.push("timed out: " + what);
    return null;
  };
  const state = () => D.invoke("flow_state");
  // The producer has stopped sending: it waits for the page.
  const stalled = (what) => until(async () => { const s = await state(); return s.waiting ? s : null; }, what);
  const flood = (channel) => D.invoke("flood", { onEvent: channel, count: 100, size: 65536 });
  if (sessionStorage.getItem("phase") === "reloaded") {
    const s = await until(async () => { const s = await state(); return s.done ? s : null; }, "a reload releases the producer");
    check("the producer of a page that reloaded ends", s && s.sent === 100);
    D.invoke("finish", { failures });
    return;
  }
  try {
    const echoed = await D.invoke("echo", { a: 1, skipped: undefined, nested: { b: [1, "x"] } });
    check("echo drops undefined keys", JSON.stringify(echoed) === '{"a":1,"nested":{"b":[1,"x"]}}');
    check("rejects with the plain string", (await rejection(D.invoke("fail"))) === "boom");
    check("unknown command", (await rejection(D.invoke("nope "))) === "Command nope  not found");
    check("a NUL does not end a command name", (await rejection(D.invoke("echo\u0000junk"))) === "Command echo\u0000junk not found");
    // The bridge's JSON.stringify made to answer the text, since the page's own could not write it;
    // a message posted past the bridge would be refused for want of its key.
    const deepText = '{"a":' + "[".repeat(100000) + "]".repeat(100000) + "}";
    const stringify = JSON.stringify;
    const marker = {};
    JSON.stringify = (value, ...rest) => (value === marker ? deepText : stringify(value, ...rest));
    const deep = await rejection(D.invoke("echo", marker));
    JSON.stringify = stringify;
    check("deep arguments are refused: " + deep,
          deep === "invalid args `a` for command `echo`: nested deeper than 256 levels");
    const lone = await rejection(D.invoke("echo", { text: "a\uD800b" }));
    check("a lone surrogate is named: " + lone,
          lone === "the arguments of echo are not JSON: a string holds a lone UTF-16 surrogate (\\ud800)");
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
      // Padded so that the stream takes several batches, which must not overtake each other.
      D.invoke("stream", { onEvent: ch, count: 5000, size: 1024 });
    });
    check("channel handle text", /^"__CHANNEL__:\d+"$/.test(handle));
    check("channel delivers once, in order", got.length === 5000 && got.every((n, i) => n === i));
    const bad = await rejection(D.invoke("stream", { onEvent: "nope", count: 1 }));
    check("bad channel handle", typeof bad === "string" && bad.includes("__CHANNEL__:") && !bad.includes("invalid args"));

    // A handler's promise holds its delivery, and the producer waits while too much is unfinished.
    const held = [];
    const seen = [];
    const paced = D.channel((m) => { seen.push(m.i); return new Promise((r) => held.push(r)); });
    await flood(paced);
    const s = await stalled("the producer waits for unsettled deliveries");
    check("unsettled deliveries hold the producer back", s && s.sent < 100 && s.backlog > (1 << 20) && held.length > 0);
    // Held deliveries stop neither the later ones nor their pulls: the page has all that was sent.
    check("a page holding deliveries is handed all that was sent",
          s && (await until(async () => seen.length === s.sent, "every message sent reaches the handler")));
    const caught = await until(async () => {
      held.splice(0).forEach((r) => r());
      const s = await state();
      return s.done && s.backlog === 0 && seen.length === 100;
    }, "the producer finishes once the page settles");
    check("paced messages arrive once, in order", caught && seen.every((n, i) => n === i));
    // A rejected promise counts as done too.
    const refused = D.channel(() => Promise.reject("no"));
    await flood(refused);
    check("rejected deliveries are done", await until(async () => (await state()).done, "rejected deliveries"));
    // Closing a channel releases the producer, unsettled deliveries and all.
    const shut = D.channel(() => new Promise(() => {}));
    await flood(shut);
    await stalled("the producer waits for a channel that never settles");
    shut.close();
    const after = await until(async () => { const s = await state(); return s.done ? s : null; }, "closing releases the producer");
    check("a closed channel has no backlog", after && after.backlog === 0);
    const later = [];
    const next = D.channel((m) => { later.push(m.i); });
    await flood(next);
    check("channels go on after a close", await until(async () => later.length === 100, "a channel after the close"));
    // A page that goes away releases its producers: checked after the reload.
    const stuck = D.channel(() => new Promise(() => {}));
    await flood(stuck);
    await stalled("the producer waits before the reload");
    sessionStorage.setItem("failures", JSON.stringify(failures));
    sessionStorage.setItem("phase", "reloaded");
    location.reload();
    return;
  } catch (e) {
    failures.push("threw: " + e);
  }
  D.invoke("finish", { failures });
})();
</script></body></html>)HTML";

// The "flood" producer: one at a time, on a thread of its own, waiting while the page is behind.
struct Flood {
  // Guards the channel and the resets that flood makes, against flow_state reading them at the
  // same moment.
  std::mutex mutex;
  // The channel of the latest flood, which each flood replaces. flow_state reads its backlog;
  // before any flood the reported backlog is 0.
  std::optional<desk::Channel> channel;
  // Written by the producer thread after each send and read by flow_state, so the page can compare
  // it with the messages it has seen.
  std::atomic<int> sent{0};
  std::atomic<bool> done{false};
  // In wait_backlog: the page's backlog holds it back.
  std::atomic<bool> waiting{false};
};
// One process-wide instance, shared by the handler and the detached producer thread. Because it is
// a function-local static, the thread's reference stays valid after handle returns.
Flood& flood() {
  static Flood f;
  return f;
}
// The producer pauses once the backlog exceeds kHigh and passes kLow to wait_backlog. The page's
// stalled check expects a backlog above 1 << 20, the same value as kHigh.
constexpr size_t kHigh = 1u << 20;
constexpr size_t kLow = 512u << 10;

// Dispatches the page's commands and returns false for a name it does not handle. The page expects
// such a command to be rejected as "Command <name> not found".
bool handle(desk::AppHandle& app, desk::Invoke& call) {
  const std::string& cmd = call.command();
  const desk::Json& args = call.payload().json();
  const desk::Resolver& r = call.resolver();
  if (cmd == "echo") {
    // echo resolves with the parsed arguments. The page expects its undefined key to be gone, as
    // JSON text cannot carry it.
    r.resolve(args);
  } else if (cmd == "fail") {
    r.reject("boom");
  } else if (cmd == "bytes") {
    int sum = 0;
    // The byte sum for [1, 2, 250] is 253. It is computed before the type check, but only a binary
    // payload resolves with it.
    for (auto b : call.payload().bytes()) sum += b;
    if (call.payload().is_bytes())
      r.resolve(sum);
    else
      r.reject("not bytes");
  } else if (cmd == "later") {
    // The resolver is copied into the task and resolved there, so the answer comes from another
    // thread.
    app.spawn_task([r, value = args.value("value", "")] { r.resolve(value); });
  } else if (cmd == "stream") {
    // A handle not of the channel form gives an error, and the rejection carries its text. The
    // page checks that the text names "__CHANNEL__:" and does not read as an argument error.
    auto channel = call.channel(args.value("onEvent", desk::Json()));
    if (!channel) {
      r.reject(channel.error());
      return true;
    }
    int count = args.value("count", 0);
    std::string pad(args.value("size", 0), 'x');
    // count messages of size 'x' bytes each; the page's 5000 × 1024 bytes need several batches.
    // The last flag on the final message lets the page's promise resolve.
    app.spawn_task([ch = *channel, count, pad] {
      for (int i = 0; i < count; ++i) ch.send({{"n", i}, {"last", i == count - 1}, {"pad", pad}});
    });
    r.resolve(nullptr);
  } else if (cmd == "flood") {
    auto channel = call.channel(args.value("onEvent", desk::Json()));
    auto ch = *channel;
    int count = args.value("count", 0);
    std::string pad(args.value("size", 0), 'x');
    Flood& f = flood();
    {
      // The reset happens under the lock and before the thread starts, so flow_state never reports
      // the previous run's done or sent alongside the new channel.
      std::lock_guard lock(f.mutex);
      f.channel = ch;
      f.sent = 0;
      f.done = false;
      f.waiting = false;
    }
    // The thread is detached and holds f by reference, which is valid because f is static. sent is
    // updated after each send, so it counts only messages already handed to the channel.
    std::thread([ch, count, pad, &f] {
      for (int i = 0; i < count; ++i) {
        ch.send({{"i", i}, {"pad", pad}});
        f.sent = i + 1;
        // While the backlog is above kHigh, waiting stays true, and the page's stalled() looks for
        // exactly this state.
        if (ch.backlog() > kHigh) {
          f.waiting = true;
          ch.wait_backlog(kLow, {});
          f.waiting = false;
        }
      }
      // Also reached after wait_backlog returns because the channel was closed or the page
      // reloaded; the page expects done in both of those cases.
      f.done = true;
    }).detach();
    r.resolve(nullptr);
  } else if (cmd == "flow_state") {
    Flood& f = flood();
    std::lock_guard lock(f.mutex);
    // A snapshot taken under the lock: the backlog is read from the current channel, or 0 before
    // any flood.
    r.resolve({{"sent", f.sent.load()},
               {"done", f.done.load()},
               {"waiting", f.waiting.load()},
               {"backlog", f.channel ? f.channel->backlog() : 0}});
  } else if (cmd == "finish") {
    // Each failure is printed to stderr, and the app exits with 1 if there are any; that exit code
    // is what the death test checks.
    const auto& failures = args["failures"];
    for (const auto& f : failures) std::fprintf(stderr, "page check failed: %s\n", f.get<std::string>().c_str());
    r.resolve(nullptr);
    app.exit(failures.empty() ? 0 : 1);
  } else {
    return false;
  }
  return true;
}

// Runs in the death-test child: never returns.
void run_page(const std::string& display, const std::string& home) {
  // Only plugin:window|title and plugin:dialog|open are enabled as builtins. The page expects the
  // title "Bridge Test" and the other window and dialog commands, confirm included, to be refused
  // with the command's name.
  desk_test::run_page({.html = kPage,
                       .product = "BridgeTest",
                       .identifier = "dev.desk.test.bridge",
                       .title = "Bridge Test",
                       .size = {640, 480},
                       .builtins = {"plugin:window|title", "plugin:dialog|open"},
                       .dialog = true,
                       .handler = &handle},
                      display, home);
}

// Runs the page in a forked child against a private X server; the child must exit 0, which finish
// gives only when no check failed.
TEST(DeskBridge, PageCallsCommandsAndReceivesChannels) {
  desk_test::Xvfb xvfb;
  // Without an X server the web view cannot run, so the test is skipped rather than failed.
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  // A home directory of this process's own, named by pid, so runs at the same time do not share
  // profile data.
  auto home = std::filesystem::temp_directory_path() / ("desk-bridge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  // The fast death-test style forks the child and runs run_page directly in it.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(run_page(xvfb.display(), home.string()), testing::ExitedWithCode(0), "");
  std::filesystem::remove_all(home);
}

TEST(DeskBridge, OnlyTheApplicationsOwnPagesAreServed) {
  struct Case {
    const char* uri;
    bool own;
  } cases[] = {
      {"desk://localhost/index.html", true},
      {"desk://localhost/", true},
      {"desk://localhost", false},
      {"desk://localhost.evil/", false},
      {"desk://other/index.html", false},
      {"http://localhost/index.html", false},
      {"about:blank", false},
      {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(desk::detail::WebHost::is_own_page(c.uri), c.own) << (c.uri ? c.uri : "null");
}

}  // namespace
