#pragma once
// Fixtures for commands driven without a web view: an application handle holding managed state,
// recorders for a call's answer and for channel messages.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "calls/command_worker.h"
#include "calls/router.h"
#include "desk/app.h"
#include "desk/invoke.h"
#include "desk/json.h"
#include "desk/seams.h"
#include "terminals/table.h"

namespace vorn::testing {

class TestApp : public desk::AppHandle {
 public:
  TestApp() {
    manage(std::make_shared<Ptys>());
    manage(std::make_shared<CommandWorker>());
  }
  ~TestApp() override { stop_all_sessions(state<Ptys>()); }
  Ptys& ptys() { return state<Ptys>(); }

  std::shared_ptr<desk::Window> find_window(const std::string&) override { return nullptr; }
  std::shared_ptr<desk::Window> create_window(const desk::WindowOptions&) override { return nullptr; }
  std::vector<std::shared_ptr<desk::Window>> windows() { return {}; }
  void exit(int) override {}
  std::optional<desk::Monitor> primary_monitor() override { return std::nullopt; }
  void run_on_main(std::function<void()> fn) override { fn(); }
  // The calling thread stands in for the event loop: it waits out the delay, then runs fn.
  void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    std::this_thread::sleep_for(delay);
    fn();
  }
  void spawn_task(std::function<void()> fn) override { fn(); }
  const desk::Context& context() const override { return context_; }

 protected:
  void* state_ptr(std::type_index type, const char*) override {
    void* p = try_state_ptr(type);
    if (!p) std::abort();
    return p;
  }
  void* try_state_ptr(std::type_index type) override {
    auto it = states_.find(type);
    return it == states_.end() ? nullptr : it->second.get();
  }
  // The first registration stays, as in the framework.
  void manage_ptr(std::type_index type, std::shared_ptr<void> value) override {
    states_.emplace(type, std::move(value));
  }

 private:
  desk::Context context_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
};

struct ReplyRecorder : desk::detail::ReplySlot {
  std::mutex mutex;
  std::condition_variable answered;
  int answers = 0;
  bool ok = false;
  std::string text;
  void answer(bool success, std::string value) override {
    {
      std::lock_guard lock(mutex);
      ++answers;
      ok = success;
      text = std::move(value);
    }
    answered.notify_all();
  }
};

// Channel messages as JSON text, per channel id, from any thread.
struct ChannelRecorder : desk::detail::ChannelSink {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint32_t, std::vector<std::string>> messages;

  void push(uint32_t channel, std::string json_text) override {
    {
      std::lock_guard lock(mutex);
      messages[channel].push_back(std::move(json_text));
    }
    changed.notify_all();
  }
  std::vector<std::string> of(uint32_t channel) {
    std::lock_guard lock(mutex);
    return messages[channel];
  }
  // Waits until the channel's Exit message has arrived; false on timeout, which only guards a hang.
  bool wait_exit(uint32_t channel, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] {
      auto& list = messages[channel];
      return !list.empty() && list.back() == R"({"type":"Exit","code":null})";
    });
  }
};

struct Answer {
  bool handled = false;
  int answers = 0;
  bool ok = false;
  std::string text;
};

// A call that the worker answers later: dispatched now, its answer awaited with wait().
struct PendingCall {
  bool handled = false;
  std::shared_ptr<ReplyRecorder> slot;

  Answer wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
    std::unique_lock lock(slot->mutex);
    slot->answered.wait_for(lock, limit, [&] { return slot->answers > 0; });
    return Answer{handled, slot->answers, slot->ok, slot->text};
  }
};

inline PendingCall dispatch(TestApp& app, const std::string& name, const desk::Payload& payload,
                            std::shared_ptr<desk::detail::ChannelSink> sink = std::make_shared<ChannelRecorder>()) {
  auto slot = std::make_shared<ReplyRecorder>();
  desk::Invoke invoke(name, payload, nullptr, desk::Resolver(slot), std::move(sink));
  return PendingCall{dispatch_command(app, invoke), slot};
}

// Dispatches and waits for the answer, which a command run on the worker gives later.
inline Answer call(TestApp& app, const std::string& name, const desk::Payload& payload,
                   std::shared_ptr<desk::detail::ChannelSink> sink = std::make_shared<ChannelRecorder>()) {
  auto pending = dispatch(app, name, payload, std::move(sink));
  if (!pending.handled) return Answer{};
  return pending.wait();
}

inline Answer call(TestApp& app, const std::string& name, const desk::Json& args,
                   std::shared_ptr<desk::detail::ChannelSink> sink = std::make_shared<ChannelRecorder>()) {
  return call(app, name, desk::Payload(args), std::move(sink));
}

// Polls until `done` holds; false when `limit` passes first. The limit guards a hang only: idle, what
// tests wait for takes a fraction of it, and a loaded machine is never a fault.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Decodes Base64 with the test's own decoder, independent of the encoder under test.
inline std::string decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    acc = (acc << 6) | static_cast<uint32_t>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

}  // namespace vorn::testing
