#include "pty_system.h"

#include <fcntl.h>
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

std::string last_error() { return os_error_text(errno); }

PtyResult<UniqueFd> dup_cloexec(int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return last_error();
  return UniqueFd(copy);
}

}  // namespace

ssize_t PtyReader::read(std::span<unsigned char> into) {
  for (;;) {
    ssize_t n = ::read(fd_.get(), into.data(), into.size());
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::optional<std::string> PtyWriter::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::optional<std::string> PtyMaster::resize(uint16_t rows, uint16_t cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  if (::ioctl(fd_.get(), TIOCSWINSZ, &size) != 0) return last_error();
  return std::nullopt;
}

PtyResult<PtyReader> PtyMaster::clone_reader() const {
  auto fd = dup_cloexec(fd_.get());
  if (auto* error = std::get_if<std::string>(&fd)) return *error;
  return PtyReader(std::get<UniqueFd>(std::move(fd)));
}

PtyResult<PtyWriter> PtyMaster::take_writer() {
  if (writer_taken_) return std::string("cannot take writer more than once");
  auto fd = dup_cloexec(fd_.get());
  if (auto* error = std::get_if<std::string>(&fd)) return *error;
  writer_taken_ = true;
  return PtyWriter(std::get<UniqueFd>(std::move(fd)));
}

PtyResult<PtyPair> open_pty(uint16_t rows, uint16_t cols) {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return last_error();
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return last_error();
  char name[PATH_MAX];
  if (int rc = ::ptsname_r(master.get(), name, sizeof name); rc != 0) return os_error_text(rc);
  UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return last_error();
  PtyMaster pty(std::move(master));
  if (auto error = pty.resize(rows, cols)) return *error;
  return PtyPair{std::move(pty), std::move(slave)};
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

void ChildProcess::kill_and_reap() {
  if (pid_ <= 0) return;
  // The whole group, so helpers the program started in its terminal go too.
  kill_group_and_reap(std::exchange(pid_, -1));
}

void ChildProcess::release() {
  if (pid_ <= 0) return;
  pid_t pid = pid_;
  pid_ = -1;
  if (reap_if_ended(pid)) return;
  // Still running: not ours to stop, but ours to reap when it ends.
  std::thread([pid] { reap(pid); }).detach();
}

PtyResult<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec) {
  ChildSpec child;
  child.argv = spec.argv;
  child.cwd = spec.cwd;
  child.env = spec.env;
  child.streams = {slave.get(), slave.get(), slave.get()};
  child.leads = ChildSpec::Leads::Session;
  child.shell_runs_plain_files = true;
  auto pid = spawn_child(child);
  if (!pid) return pid.error();
  return ChildProcess(pid.value());
}

}  // namespace vorn
