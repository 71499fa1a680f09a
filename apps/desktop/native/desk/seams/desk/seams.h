#pragma once
// Where a call's answer and a page's channel messages leave the framework: the web view's reply and
// delivery queue (desk/src), or a test's recorder. Tests include this; the application does not.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

namespace desk::detail {

// Receives a page's channel messages.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // Safe from any thread; messages of one channel keep their order.
  virtual void push(uint32_t channel, std::string json_text) = 0;
  // Bytes of the channel's messages pushed and not yet done with by the page. A sink that delivers at
  // once has none.
  virtual size_t backlog(uint32_t) { return 0; }
  // Blocks while the channel's backlog is above `bytes`, until the page has caught up, the channel or
  // its page is gone, or `stop` is requested.
  virtual void wait_backlog(uint32_t, size_t, std::stop_token) {}
};

// Where a call's answer goes.
class ReplySlot {
 public:
  virtual ~ReplySlot() = default;
  // Called at most once; ok=false carries the error string, ok=true the result as JSON text.
  virtual void answer(bool ok, std::string text) = 0;
  // True for the first caller only.
  bool claim() { return !claimed_.exchange(true); }

 private:
  std::atomic<bool> claimed_{false};
};

}  // namespace desk::detail
