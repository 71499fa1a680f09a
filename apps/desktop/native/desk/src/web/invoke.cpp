/*
 * Implements the handler-facing side of a call. Payload indexes an object's keys once, so find
 * looks a field up without scanning. Resolver passes one answer to its shared slot only when that
 * slot exists and its claim succeeds. Invoke::channel turns the page's channel string into a
 * Channel that pushes messages to a sink and reads or waits on that channel's backlog there. A
 * Channel without a sink drops what it sends, reports a backlog of 0 and returns from waits at
 * once.
 */
#include <atomic>
#include <charconv>
#include <cstddef>
#include <mutex>

#include "desk/channel.h"
#include "desk/invoke.h"
#include "desk/seams.h"

namespace desk {

namespace {
// Function-local statics, built on first use, let json() and bytes() return a reference even when
// the payload holds the other kind of value.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}
const std::vector<uint8_t>& empty_bytes() {
  static const std::vector<uint8_t> empty;
  return empty;
}
}  // namespace

Payload::Payload(Json json) : value_(std::move(json)) {
  const Json& object = std::get<Json>(value_);
  if (!object.is_object()) return;
  // keys_ maps each key to its position in the object's iteration order, which find then uses to
  // step straight to the field.
  size_t at = 0;
  // A repeated key (only in values built in code) is found at its first place, as Json::find does.
  for (auto it = object.begin(); it != object.end(); ++it, ++at) keys_.try_emplace(it.key(), at);
}

const Json* Payload::find(std::string_view key) const {
  const Json* object = std::get_if<Json>(&value_);
  if (!object || !object->is_object()) return nullptr;
  auto at = keys_.find(key);
  if (at == keys_.end()) return nullptr;
  const auto& fields = object->get_ref<const Json::object_t&>();
  // This relies on the object's fields staying as they were when the constructor indexed them.
  return &(fields.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
}

const Json& Payload::json() const {
  if (const Json* j = std::get_if<Json>(&value_)) return *j;
  return empty_object();
}

const std::vector<uint8_t>& Payload::bytes() const {
  if (const auto* b = std::get_if<std::vector<uint8_t>>(&value_)) return *b;
  return empty_bytes();
}

// Invalid UTF-8 in a string becomes U+FFFD, as in error answers: a handler's text never ends the
// program at encoding time.
void Resolver::resolve(const Json& value) const {
  resolve_text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Resolver::resolve_text(std::string json_text) const {
  // A missing slot or a failed claim drops the answer without any error.
  if (slot_ && slot_->claim()) slot_->answer(true, std::move(json_text));
}

void Resolver::reject(const std::string& error) const {
  if (slot_ && slot_->claim()) slot_->answer(false, error);
}

Result<Channel> Invoke::channel(const Json& value) const {
  auto error = [&] {
    return Error{"invalid channel value `" + value.dump() + "`, expected a string in the `" +
                 std::string(kChannelPrefix) + "ID` format"};
  };
  // With the prefix P, "P42" gives id 42, while "P", "P-1", "P42x" and any number above 4294967295
  // are all refused with the same error.
  if (!value.is_string()) return error();
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() <= kChannelPrefix.size() || text.compare(0, kChannelPrefix.size(), kChannelPrefix) != 0)
    return error();
  uint32_t id = 0;
  const char* first = text.data() + kChannelPrefix.size();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, id);
  if (ec != std::errc() || ptr != last) return error();
  return Channel(channels_, id);
}

void Channel::send(const Json& message) const { send_text(message.dump()); }

void Channel::send_text(std::string json_text) const {
  if (sink_) sink_->push(id_, std::move(json_text));
}

size_t Channel::backlog() const { return sink_ ? sink_->backlog(id_) : 0; }

void Channel::wait_backlog(size_t bytes, std::stop_token stop) const {
  if (sink_) sink_->wait_backlog(id_, bytes, std::move(stop));
}

}  // namespace desk
