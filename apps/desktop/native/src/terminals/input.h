#pragma once
// What the page types and pastes into a terminal. The master side is written without blocking: what
// the terminal cannot take now waits here, in order, and is written as the terminal makes room, so
// a program that does not read its input can never hold the caller.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "desk/result.h"
#include "desk/unique_fd.h"

namespace vorn {

// Bytes waiting for a terminal at most; a write beyond it is refused.
inline constexpr std::size_t kInputQueueBytes = 4u << 20;

// An eventfd that ends a wait in poll from another thread.
class Wakeup {
 public:
  Wakeup();
  explicit operator bool() const { return bool(fd_); }
  int fd() const { return fd_.get(); }
  void notify() const;
  void clear() const;

 private:
  desk::UniqueFd fd_;
};

class PtyInput {
 public:
  // `fd` is a non-blocking descriptor of the master; `slave_path` names the terminal's slave side.
  PtyInput(desk::UniqueFd fd, std::string slave_path);
  PtyInput(const PtyInput&) = delete;
  PtyInput& operator=(const PtyInput&) = delete;

  // Writes what the terminal takes now and keeps the rest behind what already waits. A lone
  // interrupt, quit or suspend key of a terminal that turns it into a signal does not wait behind a
  // paste: the terminal would drop that input on the signal anyway, so the waiting bytes are dropped
  // and the key goes first. Fails with the system's text of a failed write, or when the queue is full.
  desk::Result<desk::Done> write(std::string_view bytes);
  // Writes what waits, as far as the terminal takes it now; the reader's thread calls it when the
  // terminal has room.
  void drain();
  bool waiting() const;
  int fd() const { return fd_.get(); }
  // Notified whenever bytes are left waiting, so a poll on the master can watch for room.
  const Wakeup& wakeup() const { return wakeup_; }

 private:
  // With the lock held; the lock is let go around each write. Empty on success.
  std::string pump(std::unique_lock<std::mutex>& lock);
  bool signal_key(char c) const;
  void drop_waiting_input();  // with the lock held

  desk::UniqueFd fd_;
  std::string slave_path_;
  Wakeup wakeup_;
  mutable std::mutex mutex_;
  std::deque<std::string> queue_;
  std::size_t head_written_ = 0;  // bytes of queue_.front() already written
  std::size_t queued_ = 0;        // bytes not yet written, the one being written included
  bool writing_ = false;          // a thread is in pump()
  std::uint64_t dropped_ = 0;     // counts drops, so a write in flight knows its bytes went
};

}  // namespace vorn
