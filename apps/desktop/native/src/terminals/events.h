#pragma once
// The messages of a terminal's output stream and their Base64 payload.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "desk/channel.h"

namespace vorn {

struct PtyData {
  std::string b64;
};
struct PtyExit {
  std::optional<int32_t> code;  // the reader never learns the status, so always empty
};
using PtyEvent = std::variant<PtyData, PtyExit>;

// RFC 4648 section 4: standard alphabet, "=" padding, no line breaks.
std::string base64_encode(std::span<const unsigned char> bytes);

// Compact JSON, keys in order: {"type":"Data","b64":...} or {"type":"Exit","code":null}.
std::string pty_event_json(const PtyEvent& event);
// Sends the event; one for a page that has gone away is dropped.
void send_pty_event(const desk::Channel& channel, const PtyEvent& event);

}  // namespace vorn
