/*
 * Runs a terminal's reader loop: each read is added to the shared tail buffer, sent as base64
 * Data, and Exit follows the end.
 */
#include "pty_output.h"

#include <array>

#include "pty_events.h"

namespace vorn {

void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, desk::Channel channel, std::stop_token stop) {
  std::array<unsigned char, kReadBytes> chunk;
  for (;;) {
    ssize_t n = reader.read(chunk);
    // An error ends the output just as the end of file does.
    if (n <= 0) {
      {
        std::lock_guard lock(buffer->mutex);
        buffer->ended = true;  // before Exit, so a page reacting to it already sees the end
      }
      send_pty_event(channel, PtyExit{});
      return;
    }
    auto bytes = std::span<const unsigned char>(chunk.data(), static_cast<size_t>(n));
    {
      std::lock_guard lock(buffer->mutex);
      buffer->bytes.insert(buffer->bytes.end(), bytes.begin(), bytes.end());
      // Keeps the newest kTailBytes: with the buffer full, a 100-byte read drops the oldest 100.
      if (buffer->bytes.size() > kTailBytes)
        buffer->bytes.erase(buffer->bytes.begin(), buffer->bytes.end() - static_cast<std::ptrdiff_t>(kTailBytes));
    }
    // Before a stop, data is always sent and a backlog above the high mark waits until it drains
    // to the low mark. After a stop, data is dropped while the backlog is high, and the loop never
    // waits.
    const bool stopped = stop.stop_requested();
    if (!stopped || channel.backlog() <= kHighWaterBytes) send_pty_event(channel, PtyData{base64_encode(bytes)});
    if (!stopped && channel.backlog() > kHighWaterBytes) channel.wait_backlog(kLowWaterBytes, stop);
  }
}

}  // namespace vorn
