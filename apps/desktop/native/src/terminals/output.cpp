/*
 * Keeps a terminal's recent output and streams each read to its single consumer, pacing reads by
 * the page's backlog and, while nobody watches, by a token bucket. pump_output runs on the reader
 * thread: it appends under the buffer mutex and sends outside it. set_watched and take_over_output
 * change the same buffer from other threads under that mutex. The notify in set_watched ends a
 * paced wait early.
 */
#include "terminals/output.h"

#include <algorithm>
#include <array>

#include "terminals/events.h"
#include "terminals/sequence_cut.h"

namespace vorn {

namespace {

// How far past the bound a trim looks for a line start before it cuts mid-line.
constexpr std::size_t kLineSearch = 4096;

}  // namespace

void keep_output(std::vector<unsigned char>& history, std::span<const unsigned char> bytes) {
  history.insert(history.end(), bytes.begin(), bytes.end());
  // Nothing is cut until the history passes 2 MiB plus 256 KiB. It then drops back to about 2 MiB,
  // so a trim comes once per 256 KiB of output, not once per read.
  if (history.size() <= kHistoryBytes + kHistorySlack) return;
  auto cut = history.end() - static_cast<std::ptrdiff_t>(kHistoryBytes);
  // The cut starts kHistoryBytes from the end and moves to just after the first newline in the
  // next 4096 bytes, so the history begins on a line; with no newline there, it cuts mid-line.
  auto search_end = cut + static_cast<std::ptrdiff_t>(kLineSearch);
  auto newline = std::find(cut, search_end, '\n');
  if (newline != search_end) cut = newline + 1;
  history.erase(history.begin(), cut);
}

std::span<const unsigned char> tail_of(const std::vector<unsigned char>& history) {
  std::span<const unsigned char> all(history);
  return all.size() > kTailBytes ? all.last(kTailBytes) : all;
}

ReadPace::Clock::duration ReadPace::after_read(std::size_t bytes, Clock::time_point now) {
  const double rate = static_cast<double>(kUnwatchedBytesPerSecond);
  const double elapsed = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // Tokens refill at 32 KiB per second, up to the 64 KiB burst, and then the read is spent. For
  // example, a full bucket spending 80 KiB at once leaves -16 KiB, which is answered as a 0.5 s
  // wait.
  tokens_ = std::min(tokens_ + elapsed * rate, static_cast<double>(kUnwatchedBurstBytes));
  tokens_ -= static_cast<double>(bytes);
  if (tokens_ >= 0) return Clock::duration::zero();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(-tokens_ / rate));
}

void ReadPace::reset(Clock::time_point now) {
  tokens_ = static_cast<double>(kUnwatchedBurstBytes);
  last_ = now;
}

void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, std::stop_token stop) {
  std::array<unsigned char, kReadBytes> chunk;
  ReadPace pace(ReadPace::Clock::now());
  SequenceCut cut;
  for (;;) {
    ssize_t n = reader.read(chunk);
    // Both 0 and -1 end the stream. The consumer is read under the same lock that sets ended, so
    // the single Exit goes to whoever is the consumer then.
    if (n <= 0) {
      desk::Channel channel = [&] {
        std::lock_guard lock(buffer->mutex);
        buffer->ended = true;  // before Exit, so a page reacting to it already sees the end
        return buffer->consumer;
      }();
      send_pty_event(channel, PtyExit{});
      return;
    }
    auto bytes = cut.filter(std::span<const unsigned char>(chunk.data(), static_cast<size_t>(n)));
    if (bytes.empty()) continue;  // all of it inside a sequence not yet ended, or cut
    // The consumer is read with the append: a view that takes over later finds these bytes in its history.
    desk::Channel channel = [&] {
      std::lock_guard lock(buffer->mutex);
      keep_output(buffer->history, bytes);
      return buffer->consumer;
    }();
    const bool stopped = stop.stop_requested();
    // Before a stop, every read is sent, and the reader then waits for the page to drop to the low
    // mark. After a stop, there is no wait, and a read is sent only while the backlog is at most
    // the high mark; otherwise it is kept only in the history.
    if (!stopped || channel.backlog() <= kHighWaterBytes) send_pty_event(channel, PtyData{base64_encode(bytes)});
    if (!stopped && channel.backlog() > kHighWaterBytes) channel.wait_backlog(kLowWaterBytes, stop);
    if (stopped) continue;
    // Pacing applies only while unwatched. A watched stretch refills the bucket. The wait ends at
    // once when the terminal is shown again or the session is removed.
    std::unique_lock lock(buffer->mutex);
    auto now = ReadPace::Clock::now();
    if (buffer->watched) {
      pace.reset(now);
      continue;
    }
    auto wait = pace.after_read(bytes.size(), now);
    if (wait > ReadPace::Clock::duration::zero())
      buffer->watch_changed.wait_for(lock, stop, wait, [&] { return buffer->watched; });
  }
}

void set_watched(OutputBuffer& buffer, bool watched) {
  {
    std::lock_guard lock(buffer.mutex);
    buffer.watched = watched;
  }
  // Notified after the lock is released, so a reader in a paced wait wakes and sees watched set.
  buffer.watch_changed.notify_all();
}

std::string take_over_output(OutputBuffer& buffer, desk::Channel channel) {
  std::string history;
  bool ended = false;
  {
    std::lock_guard lock(buffer.mutex);
    history = base64_encode(buffer.history);
    ended = buffer.ended;
    // Set in the same locked step that copies the history, so a read appended before is in the
    // history and one appended after goes to the new channel.
    buffer.consumer = channel;
  }
  // The reader already sent its Exit to the old consumer when it set ended, so the new one is sent
  // it here.
  if (ended) send_pty_event(channel, PtyExit{});
  return history;
}

std::string kept_tail(OutputBuffer& buffer) {
  std::lock_guard lock(buffer.mutex);
  return base64_encode(tail_of(buffer.history));
}

}  // namespace vorn
