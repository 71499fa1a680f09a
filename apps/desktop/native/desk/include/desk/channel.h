#pragma once
// A page-created channel: native code sends JSON messages to the page's handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "desk/json.h"

namespace desk {

namespace detail {
class ChannelSink;  // the page's delivery queue
}

// Prefix of a channel handle as the page's bridge writes it: "__CHANNEL__:<number>".
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

class Channel {
 public:
  Channel(std::shared_ptr<detail::ChannelSink> sink, uint32_t id) : sink_(std::move(sink)), id_(id) {}

  uint32_t id() const { return id_; }
  // Safe from any thread. Messages reach the page's handler in the order they were sent; a message
  // to a page that has gone away is dropped.
  void send(const Json& message) const;
  // Same, with the message already serialised as compact JSON.
  void send_text(std::string json_text) const;

  // Flow control for a producer thread. A delivery is done once the page's handler has finished with
  // it (a handler may return a promise); the backlog is the size of the messages sent and not yet
  // done, as JSON text. A channel whose page has closed it or gone away has none.
  size_t backlog() const;
  // Blocks while the backlog is above `bytes`; returns at once when `stop` is requested. Never call
  // it from the main thread, which delivers.
  void wait_backlog(size_t bytes, std::stop_token stop) const;

 private:
  std::shared_ptr<detail::ChannelSink> sink_;
  uint32_t id_;
};

}  // namespace desk
