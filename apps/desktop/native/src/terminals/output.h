#pragma once
// A terminal's recent output, shared by its session and its reader thread.
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "desk/channel.h"
#include "terminals/pty.h"

namespace vorn {

inline constexpr std::size_t kTailBytes = 12288;
inline constexpr std::size_t kReadBytes = 16384;
// Flow control, in bytes of messages the page has not finished with: the reader stops reading above
// the high mark, so the terminal's own buffer fills and the program blocks on its writes, and reads
// again once the page is back at the low mark. What is above the low mark is what a Ctrl+C waits
// behind before the page shows the end. Between the marks lies about 1.5 MiB of output, some 70 ms
// of xterm.js's work: enough to cover a refill, so the terminal does not run dry during a stream.
inline constexpr std::size_t kHighWaterBytes = 4u << 20;
inline constexpr std::size_t kLowWaterBytes = 2u << 20;

struct OutputBuffer {
  explicit OutputBuffer(desk::Channel first) : consumer(std::move(first)) { bytes.reserve(kTailBytes); }
  std::mutex mutex;                  // taken after the table's lock, never before
  std::vector<unsigned char> bytes;  // the last kTailBytes of output at most
  bool ended = false;                // the output has ended: the session is no longer live
  // The one view the output streams to. Swapped with the tail under `mutex`, so every read is either
  // in the tail a new view is given or sent to that view, never both and never neither.
  desk::Channel consumer;
};

// The body of a terminal's reader thread: forwards each read as one Data message to the buffer's
// consumer, keeps the tail, records the end, then sends Exit once. It waits while the consumer is over
// its high mark; `stop` (the session was removed) ends every wait, and from then on what the page
// cannot take is dropped.
void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, std::stop_token stop);

// Makes `channel` the buffer's consumer and answers the tail as Base64, both under the buffer lock.
// When the output has already ended the new consumer is sent the Exit it would otherwise never see.
std::string take_over_output(OutputBuffer& buffer, desk::Channel channel);

}  // namespace vorn
