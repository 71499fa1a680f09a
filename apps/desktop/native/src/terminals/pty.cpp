/*
 * Wraps the POSIX pseudo-terminal calls. open_pty opens and sizes a master and its slave, and
 * spawn_on starts a session leader on the slave. The master gives out one non-blocking PtyInput
 * and any number of cloned readers. Each PtyReader polls the master for output and for room,
 * drains the shared PtyInput when writing is possible, and clears its eventfd when notified, so
 * typed input is written on the reader's thread. ChildProcess owns a pid and hands a child that is
 * still running to a detached reaping thread when released.
 */
#include "terminals/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>
#include <utility>

#include "processes/reap.h"
#include "processes/spawn.h"
#include "text/text.h"

namespace vorn {

namespace {

// Reads errno when called, so it must come straight after the failing call.
desk::Error last_error() { return desk::Error{os_error_text(errno)}; }

desk::Result<UniqueFd> dup_cloexec(int fd) {
  // Duplicates and sets close-on-exec in one step, so no spawn on another thread can inherit the
  // copy in between.
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return last_error();
  return UniqueFd(copy);
}

ssize_t read_some(int fd, std::span<unsigned char> into) {
  for (;;) {
    // Retries only interruptions. EAGAIN and other errors return -1, with errno left for the
    // caller.
    ssize_t n = ::read(fd, into.data(), into.size());
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

PtyReader::PtyReader(UniqueFd fd, std::shared_ptr<PtyInput> input, std::stop_token stop)
    : fd_(std::move(fd)), input_(std::move(input)), stop_(std::move(stop)) {
  const PtyInput* in = input_.get();
  // The callback notifies the eventfd in the reader's poll set, so a stop requested from another
  // thread ends a poll with no timeout. stop_wake_ is declared after input_, so it is destroyed
  // first and the callback never outlives the PtyInput it points at.
  stop_wake_ = std::make_unique<StopWake>(stop_, [in] { in->wakeup().notify(); });
}

bool PtyReader::wait_for_output() {
  for (;;) {
    if (stop_.stop_requested()) return false;
    pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {input_->wakeup().fd(), POLLIN, 0}};
    // Room is asked for only while input waits; otherwise a master with room would wake the poll
    // at once, over and over.
    if (input_->waiting()) fds[0].events |= POLLOUT;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;  // the read meets the same error and reports it
    }
    if (fds[1].revents & POLLIN) input_->wakeup().clear();
    if (fds[0].revents & POLLOUT) input_->drain();
    // A hang-up or error counts as output, so the read that follows meets the end or the error.
    // The stop is checked again, so a stop during the poll wins over output that came with it.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) return !stop_.stop_requested();
  }
}

ssize_t PtyReader::read(std::span<unsigned char> into) {
  ssize_t first;
  do {
    // The descriptor is non-blocking, so EAGAIN means nothing was there after the wakeup, and the
    // loop waits again rather than return.
    if (!wait_for_output()) return 0;
    first = read_some(fd_.get(), into);
  } while (first < 0 && errno == EAGAIN);
  if (first <= 0) return first;
  // After the first bytes, it keeps reading without waiting until `into` is full or a read returns
  // 0 or -1; EAGAIN, meaning nothing more is ready, ends the gathering too.
  size_t total = static_cast<size_t>(first);
  // The end or an error after some bytes waits for the next call, which meets it again.
  while (total < into.size()) {
    ssize_t n = read_some(fd_.get(), into.subspan(total));
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

desk::Result<desk::Done> PtyMaster::resize(uint16_t rows, uint16_t cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
  // process group when the size changed.
  if (::ioctl(fd_.get(), TIOCSWINSZ, &size) != 0) return last_error();
  return desk::Done{};
}

desk::Result<std::shared_ptr<PtyInput>> PtyMaster::take_writer() {
  if (writer_taken_) return desk::Error{"cannot take writer more than once"};
  char slave[PATH_MAX];
  // ptsname_r returns its error number instead of setting errno, hence rc.
  if (int rc = ::ptsname_r(fd_.get(), slave, sizeof slave); rc != 0) return desk::Error{os_error_text(rc)};
  auto fd = dup_cloexec(fd_.get());
  if (!fd) return desk::Error{fd.error()};
  // On the shared open file, so the reader's descriptor is non-blocking too; it polls first.
  int flags = ::fcntl(fd->get(), F_GETFL);
  // O_NONBLOCK is a flag of the open file, shared by every duplicate: the master's own descriptor
  // and every reader cloned from it.
  if (flags < 0 || ::fcntl(fd->get(), F_SETFL, flags | O_NONBLOCK) != 0) return last_error();
  auto input = std::make_shared<PtyInput>(std::move(*fd), slave);
  // An input whose eventfd could not be made is refused, and writer_taken_ stays false, so a later
  // call can try again.
  if (!input->wakeup()) return last_error();
  writer_taken_ = true;
  return input;
}

desk::Result<PtyReader> PtyMaster::clone_reader(std::shared_ptr<PtyInput> input, std::stop_token stop) const {
  auto fd = dup_cloexec(fd_.get());
  if (!fd) return desk::Error{fd.error()};
  return PtyReader(std::move(*fd), std::move(input), std::move(stop));
}

desk::Result<PtyPair> open_pty(uint16_t rows, uint16_t cols) {
  // O_NOCTTY keeps the master from becoming this process's controlling terminal.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return last_error();
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_error();
  char name[PATH_MAX];
  if (int rc = ::ptsname_r(master.get(), name, sizeof name); rc != 0) return desk::Error{os_error_text(rc)};
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return last_error();
  PtyMaster pty(std::move(master));
  // Sized before any program starts, so the program's first look at the size sees rows × cols.
  if (auto sized = pty.resize(rows, cols); !sized) return desk::Error{sized.error()};
  return PtyPair{std::move(pty), std::move(slave)};
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held before is released, which reaps it now or in the background, but is not
    // killed.
    release();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

void ChildProcess::reap() {
  // A pid of -1 marks a handle that was moved from or already reaped.
  if (pid_ <= 0) return;
  vorn::reap(std::exchange(pid_, -1));
}

void ChildProcess::release() {
  if (pid_ <= 0) return;
  pid_t pid = pid_;
  pid_ = -1;
  // A child that has ended is reaped here. Otherwise a detached thread waits for it, so it never
  // stays a zombie.
  if (reap_if_ended(pid)) return;
  // Still running: not ours to stop, but ours to reap when it ends.
  std::thread([pid] { vorn::reap(pid); }).detach();
}

desk::Result<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec) {
  ChildSpec child;
  child.argv = spec.argv;
  child.cwd = spec.cwd;
  child.env = spec.env;
  // The same slave descriptor serves as standard input, output and error.
  child.streams = {slave.get(), slave.get(), slave.get()};
  child.leads = ChildSpec::Leads::Session;
  child.shell_runs_plain_files = true;
  auto pid = spawn_child(child);
  if (!pid) return desk::Error{pid.error()};
  return ChildProcess(*pid);
}

}  // namespace vorn
