/*
 * Implements the pseudo-terminal layer on POSIX calls. open_pty makes a sized master/slave pair,
 * and spawn_on starts a child as session leader on the slave. The master hands out duplicated
 * descriptors for reading and writing, so each owner closes its own copy. ChildProcess owns a pid
 * and either kills its group or, on release, reaps it now or from a detached thread.
 */
#include "pty_system.h"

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

#include "child_reap.h"
#include "child_spawn.h"
#include "text.h"

namespace vorn {

namespace {

desk::Error last_error() { return desk::Error{os_error_text(errno)}; }

desk::Result<UniqueFd> dup_cloexec(int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return last_error();
  return UniqueFd(copy);
}

ssize_t read_some(int fd, std::span<unsigned char> into) {
  for (;;) {
    ssize_t n = ::read(fd, into.data(), into.size());
    // Retries only on EINTR; 0 and every other error go back to the caller.
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

ssize_t PtyReader::read(std::span<unsigned char> into) {
  ssize_t first = read_some(fd_.get(), into);
  // The first read may block; a 0 or -1 here is returned as it is.
  if (first <= 0) return first;
  size_t total = static_cast<size_t>(first);
  // The end or an error after some bytes waits for the next call, which meets it again.
  while (total < into.size()) {
    pollfd ready{fd_.get(), POLLIN, 0};
    // A zero timeout takes only what is ready now, so the call never blocks after the first read.
    if (::poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) break;
    ssize_t n = read_some(fd_.get(), into.subspan(total));
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(total);
}

desk::Result<desk::Done> PtyWriter::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      // Retries on EINTR and advances past partial writes until every byte is written.
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return desk::Done{};
}

desk::Result<desk::Done> PtyMaster::resize(uint16_t rows, uint16_t cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(fd_.get(), TIOCSWINSZ, &size) != 0) return last_error();
  return desk::Done{};
}

desk::Result<PtyReader> PtyMaster::clone_reader() const {
  auto fd = dup_cloexec(fd_.get());
  if (!fd) return desk::Error{fd.error()};
  return PtyReader(std::move(*fd));
}

desk::Result<PtyWriter> PtyMaster::take_writer() {
  // A failed dup leaves the flag unset, so taking the writer can be tried again.
  if (writer_taken_) return desk::Error{"cannot take writer more than once"};
  auto fd = dup_cloexec(fd_.get());
  if (!fd) return desk::Error{fd.error()};
  writer_taken_ = true;
  return PtyWriter(std::move(*fd));
}

desk::Result<PtyPair> open_pty(uint16_t rows, uint16_t cols) {
  // O_NOCTTY keeps this process from taking the terminal as its own controlling terminal.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return last_error();
  // The slave cannot be opened until grantpt and unlockpt succeed.
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_error();
  char name[PATH_MAX];
  if (int rc = ::ptsname_r(master.get(), name, sizeof name); rc != 0) return desk::Error{os_error_text(rc)};
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return last_error();
  PtyMaster pty(std::move(master));
  // On failure, both descriptors close as their UniqueFd owners go out of scope.
  if (auto sized = pty.resize(rows, cols); !sized) return desk::Error{sized.error()};
  return PtyPair{std::move(pty), std::move(slave)};
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held before is released first: reaped now or in the background.
    release();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

void ChildProcess::kill_and_reap() {
  // A pid of -1 means no child, or one moved away.
  if (pid_ <= 0) return;
  // The whole group, so helpers the program started in its terminal go too.
  kill_group_and_reap(std::exchange(pid_, -1));
}

void ChildProcess::release() {
  if (pid_ <= 0) return;
  pid_t pid = pid_;
  pid_ = -1;
  // Reaped now if it has ended, so no thread is started for it.
  if (reap_if_ended(pid)) return;
  // Still running: not ours to stop, but ours to reap when it ends.
  std::thread([pid] { reap(pid); }).detach();
}

desk::Result<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec) {
  ChildSpec child;
  child.argv = spec.argv;
  child.cwd = spec.cwd;
  child.env = spec.env;
  // The same slave serves all three streams; as a session leader, the child reopens it by name as
  // standard input.
  child.streams = {slave.get(), slave.get(), slave.get()};
  child.leads = ChildSpec::Leads::Session;
  child.shell_runs_plain_files = true;
  auto pid = spawn_child(child);
  if (!pid) return desk::Error{pid.error()};
  return ChildProcess(*pid);
}

}  // namespace vorn
