#pragma once
// A page-created channel: native code sends JSON messages to the page's handler.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "desk/json.h"

namespace desk {

namespace detail {
// Receives a page's channel messages: the web view's delivery queue (framework), or a test's recorder.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  // Safe from any thread; messages of one channel keep their order.
  virtual void push(uint32_t channel, std::string json_text) = 0;
};
}  // namespace detail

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

 private:
  std::shared_ptr<detail::ChannelSink> sink_;
  uint32_t id_;
};

}  // namespace desk
