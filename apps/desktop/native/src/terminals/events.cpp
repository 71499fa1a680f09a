/*
 * Turns a terminal's output events into the JSON text messages sent on its channel. A Data event
 * carries the Base64 text of one read, and an Exit event carries a number or null.
 */
#include "terminals/events.h"

namespace vorn {

std::string base64_encode(std::span<const unsigned char> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes becomes a 24-bit value, split into four 6-bit alphabet indexes.
  // For 10 bytes, three groups give 12 characters and the last byte gives a padded group of 4, so
  // 16 in all, as reserved.
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  // The missing bytes count as zero. One leftover byte gives two characters and "==", and two give
  // three characters and "=".
  if (rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string pty_event_json(const PtyEvent& event) {
  // Written directly: one Data message per read is the stream's hot path, and Base64 text never
  // needs escaping.
  if (const auto* data = std::get_if<PtyData>(&event)) {
    static constexpr std::string_view kHead = R"({"type":"Data","b64":")";
    std::string out;
    out.reserve(kHead.size() + data->b64.size() + 2);
    out.append(kHead).append(data->b64).append("\"}");
    return out;
  }
  const auto& exit = std::get<PtyExit>(event);
  // An empty code is written as the JSON literal null.
  return std::string(R"({"type":"Exit","code":)") + (exit.code ? std::to_string(*exit.code) : "null") + "}";
}

void send_pty_event(const desk::Channel& channel, const PtyEvent& event) { channel.send_text(pty_event_json(event)); }

}  // namespace vorn
