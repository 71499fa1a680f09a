#pragma once
// One command call from a page, handed to the application's invoke handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "desk/channel.h"
#include "desk/json.h"
#include "desk/result.h"

namespace desk {

class AppHandle;
class Window;

namespace detail {
class ReplySlot;  // the page's pending reply
}

// The arguments of a call: the JSON object the page passed, or a raw byte payload.
class Payload {
 public:
  Payload() : value_(Json::object()) {}
  explicit Payload(Json json);
  explicit Payload(std::vector<uint8_t> bytes) : value_(std::move(bytes)) {}

  bool is_bytes() const { return std::holds_alternative<std::vector<uint8_t>>(value_); }
  // The JSON payload; an empty object for a bytes payload.
  const Json& json() const;
  const std::vector<uint8_t>& bytes() const;
  // The value of a key of the JSON object, found without walking its fields; null when the payload
  // is no object or lacks the key.
  const Json* find(std::string_view key) const;

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::variant<Json, std::vector<uint8_t>> value_;
  // Key to position in the object's fields.
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> keys_;
};

// Answers a call once. Copyable and safe from any thread; answers after the first are ignored.
class Resolver {
 public:
  Resolver() = default;
  explicit Resolver(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}
  // Success: the page's promise resolves with the value; invalid UTF-8 in its strings becomes U+FFFD.
  void resolve(const Json& value) const;
  // Success with a value already serialised as JSON text.
  void resolve_text(std::string json_text) const;
  // Failure: the page's promise rejects with this plain string.
  void reject(const std::string& error) const;

 private:
  std::shared_ptr<detail::ReplySlot> slot_;
};

class Invoke {
 public:
  Invoke(std::string command, Payload payload, std::shared_ptr<Window> window, Resolver resolver,
         std::shared_ptr<detail::ChannelSink> channels)
      : command_(std::move(command)),
        payload_(std::move(payload)),
        window_(std::move(window)),
        resolver_(std::move(resolver)),
        channels_(std::move(channels)) {}

  const std::string& command() const { return command_; }
  const Payload& payload() const { return payload_; }
  // The calling window (never null while the window exists).
  const std::shared_ptr<Window>& window() const { return window_; }
  const Resolver& resolver() const { return resolver_; }

  // Turns a page's channel handle into a sender for that page. It fails with the framework's own
  // text naming the value and the expected form.
  Result<Channel> channel(const Json& value) const;

 private:
  std::string command_;
  Payload payload_;
  std::shared_ptr<Window> window_;
  Resolver resolver_;
  std::shared_ptr<detail::ChannelSink> channels_;
};

// Returns true when the call was handled (answered now or later); false leaves the answer to the
// framework, which rejects with "Command {} not found".
using InvokeHandler = bool (*)(AppHandle& app, Invoke& call);

}  // namespace desk
