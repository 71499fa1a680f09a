#include "terminals/input.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "text/text.h"

namespace vorn {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Wakeup::notify() const {
  const uint64_t one = 1;
  // Fails only when the counter is full, which still wakes the waiter.
  [[maybe_unused]] ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

void Wakeup::clear() const {
  uint64_t count;
  [[maybe_unused]] ssize_t n = ::read(fd_.get(), &count, sizeof count);
}

PtyInput::PtyInput(desk::UniqueFd fd, std::string slave_path)
    : fd_(std::move(fd)), slave_path_(std::move(slave_path)) {}

bool PtyInput::waiting() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

desk::Result<desk::Done> PtyInput::write(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  if (bytes.empty()) return desk::Done{};
  if (queued_ + bytes.size() > kInputQueueBytes)
    return desk::Error{"the terminal is not taking input: " + std::to_string(queued_) + " bytes are still waiting"};
  if (bytes.size() == 1 && (queued_ > 0 || writing_) && signal_key(bytes[0])) drop_waiting_input();
  queue_.emplace_back(bytes);
  queued_ += bytes.size();
  std::string failed = pump(lock);
  // A signal key behind a terminal that is full of unread lines: the terminal holds only input the
  // signal would drop, so drop it and try the key once more.
  if (failed.empty() && bytes.size() == 1 && queued_ > 0 && !writing_ && signal_key(bytes[0])) {
    drop_waiting_input();
    queue_.emplace_back(bytes);
    queued_ += 1;
    failed = pump(lock);
  }
  if (!failed.empty()) return desk::Error{failed};
  return desk::Done{};
}

void PtyInput::drain() {
  std::unique_lock lock(mutex_);
  pump(lock);
}

std::string PtyInput::pump(std::unique_lock<std::mutex>& lock) {
  if (writing_) return {};  // that thread goes on until the queue is empty or the terminal full
  writing_ = true;
  std::string failed;
  while (!queue_.empty()) {
    std::string chunk = std::move(queue_.front());
    queue_.pop_front();
    size_t done = std::exchange(head_written_, 0);
    const uint64_t drops = dropped_;
    lock.unlock();
    ssize_t n = ::write(fd_.get(), chunk.data() + done, chunk.size() - done);
    const int error = errno;
    lock.lock();
    if (drops != dropped_) continue;  // dropped while in flight
    if (n < 0 && error != EINTR && error != EAGAIN) {
      queue_.clear();
      queued_ = 0;
      failed = os_error_text(error);
      break;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      queued_ -= static_cast<size_t>(n);
    }
    if (done < chunk.size()) {
      queue_.push_front(std::move(chunk));
      head_written_ = done;
      if (n < 0 && error == EINTR) continue;
      break;  // the terminal is full for now
    }
  }
  writing_ = false;
  if (!queue_.empty()) wakeup_.notify();
  return failed;
}

bool PtyInput::signal_key(char c) const {
  termios modes{};
  if (::tcgetattr(fd_.get(), &modes) != 0) return false;
  // With NOFLSH the terminal keeps the input before the key, so it waits its turn.
  if (!(modes.c_lflag & ISIG) || (modes.c_lflag & NOFLSH)) return false;
  const auto key = static_cast<cc_t>(c);
  if (key == _POSIX_VDISABLE) return false;
  return key == modes.c_cc[VINTR] || key == modes.c_cc[VQUIT] || key == modes.c_cc[VSUSP];
}

void PtyInput::drop_waiting_input() {
  queue_.clear();
  head_written_ = 0;
  queued_ = 0;
  ++dropped_;
  // What the terminal already holds of it too, which only its slave side can flush.
  desk::UniqueFd slave(::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (slave) ::tcflush(slave.get(), TCIFLUSH);
}

}  // namespace vorn
