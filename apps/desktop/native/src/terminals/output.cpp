#include "terminals/output.h"

#include <array>

#include "terminals/events.h"

namespace vorn {

void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, std::stop_token stop) {
  std::array<unsigned char, kReadBytes> chunk;
  for (;;) {
    ssize_t n = reader.read(chunk);
    if (n <= 0) {
      desk::Channel channel = [&] {
        std::lock_guard lock(buffer->mutex);
        buffer->ended = true;  // before Exit, so a page reacting to it already sees the end
        return buffer->consumer;
      }();
      send_pty_event(channel, PtyExit{});
      return;
    }
    auto bytes = std::span<const unsigned char>(chunk.data(), static_cast<size_t>(n));
    // The consumer is read with the append: a view that takes over later finds these bytes in its tail.
    desk::Channel channel = [&] {
      std::lock_guard lock(buffer->mutex);
      buffer->bytes.insert(buffer->bytes.end(), bytes.begin(), bytes.end());
      if (buffer->bytes.size() > kTailBytes)
        buffer->bytes.erase(buffer->bytes.begin(), buffer->bytes.end() - static_cast<std::ptrdiff_t>(kTailBytes));
      return buffer->consumer;
    }();
    const bool stopped = stop.stop_requested();
    if (!stopped || channel.backlog() <= kHighWaterBytes) send_pty_event(channel, PtyData{base64_encode(bytes)});
    if (!stopped && channel.backlog() > kHighWaterBytes) channel.wait_backlog(kLowWaterBytes, stop);
  }
}

std::string take_over_output(OutputBuffer& buffer, desk::Channel channel) {
  std::string tail;
  bool ended = false;
  {
    std::lock_guard lock(buffer.mutex);
    tail = base64_encode(buffer.bytes);
    ended = buffer.ended;
    buffer.consumer = channel;
  }
  if (ended) send_pty_event(channel, PtyExit{});
  return tail;
}

}  // namespace vorn
