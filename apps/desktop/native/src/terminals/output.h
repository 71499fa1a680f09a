#pragma once
// A terminal's recent output, shared by its session and its reader thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <vector>

#include "desk/channel.h"
#include "terminals/pty.h"

namespace vorn {

inline constexpr std::size_t kTailBytes = 12288;
// What a new page is given of a terminal it did not see: enough for the view's scrollback of most
// streams, bounded per terminal. Trimmed in steps of kHistorySlack so the front is not moved per read.
inline constexpr std::size_t kHistoryBytes = 2u << 20;
inline constexpr std::size_t kHistorySlack = 256u << 10;
// A terminal nobody watches is read no faster than this (after a burst), so hidden floods cannot
// crowd the page's calls; the program blocks on its writes meanwhile, as behind a slow page.
inline constexpr std::size_t kUnwatchedBytesPerSecond = 32u << 10;
inline constexpr std::size_t kUnwatchedBurstBytes = 64u << 10;
inline constexpr std::size_t kReadBytes = 16384;
// Flow control, in bytes of messages the page has not finished with: the reader stops reading above
// the high mark, so the terminal's own buffer fills and the program blocks on its writes, and reads
// again once the page is back at the low mark. What is above the low mark is what a Ctrl+C waits
// behind before the page shows the end. Between the marks lies about 1.5 MiB of output, some 70 ms
// of xterm.js's work: enough to cover a refill, so the terminal does not run dry during a stream.
inline constexpr std::size_t kHighWaterBytes = 4u << 20;
inline constexpr std::size_t kLowWaterBytes = 2u << 20;

struct OutputBuffer {
  explicit OutputBuffer(desk::Channel first) : consumer(std::move(first)) {}
  std::mutex mutex;                    // taken after the table's lock, never before
  std::vector<unsigned char> history;  // the last kHistoryBytes of output, kHistorySlack more at most
  bool ended = false;                  // the output has ended: the session is no longer live
  bool watched = true;                 // until the page says no view shows it
  std::condition_variable_any watch_changed;
  // The one view the output streams to. Swapped with the tail under `mutex`, so every read is either
  // in the tail a new view is given or sent to that view, never both and never neither.
  desk::Channel consumer;
};

// Appends a read, trimming the front to a line start when it has grown past the bound. Under `mutex`.
void keep_output(std::vector<unsigned char>& history, std::span<const unsigned char> bytes);
// The last kTailBytes of the history. Under `mutex`.
std::span<const unsigned char> tail_of(const std::vector<unsigned char>& history);

// Paces reads of a terminal nobody watches: a token bucket of bytes refilled at a fixed rate.
class ReadPace {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ReadPace(Clock::time_point now) : last_(now) {}
  // Counts a read of `bytes` at `now`; answers how long to wait before the next read.
  Clock::duration after_read(std::size_t bytes, Clock::time_point now);
  // A watched stretch starts the bucket full again.
  void reset(Clock::time_point now);

 private:
  double tokens_ = static_cast<double>(kUnwatchedBurstBytes);
  Clock::time_point last_;
};

// The body of a terminal's reader thread: forwards each read as one Data message to the buffer's
// consumer, keeps the tail, records the end, then sends Exit once. It waits while the consumer is over
// its high mark; `stop` (the session was removed) ends every wait, and from then on what the page
// cannot take is dropped.
void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, std::stop_token stop);

// Whether the terminal is shown; an unwatched one is read at kUnwatchedBytesPerSecond.
void set_watched(OutputBuffer& buffer, bool watched);

// Makes `channel` the buffer's consumer and answers the history as Base64, both under the buffer lock.
// When the output has already ended the new consumer is sent the Exit it would otherwise never see.
std::string take_over_output(OutputBuffer& buffer, desk::Channel channel);
// The last kTailBytes of the kept output in Base64, for a page that reads it without taking the
// terminal over. Takes the buffer lock.
std::string kept_tail(OutputBuffer& buffer);

}  // namespace vorn
