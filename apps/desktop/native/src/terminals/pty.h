#pragma once
// The pseudo-terminal layer: open a pair with a size, spawn a program on the slave side, a cloned
// reader and one writer on the master side, resize, kill. Every descriptor is close-on-exec so that
// no child inherits another terminal's master.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desk/result.h"
#include "desk/unique_fd.h"
#include "terminals/input.h"

namespace vorn {

using desk::UniqueFd;

class PtyReader {
 public:
  // Also writes the terminal's waiting input while it waits for output; `stop` ends its waits.
  PtyReader(UniqueFd fd, std::shared_ptr<PtyInput> input, std::stop_token stop);
  // Bytes read: waits for some, then takes whatever more is ready at once, up to the size of `into`
  // (the terminal hands over at most 4095 bytes per read, so a fast program's output would otherwise
  // travel in pieces of a few hundred bytes). 0 at the end of output or once stopped (the session was
  // removed: whoever else still holds the terminal, its reader lets go); -1 on an error (the end too,
  // for the caller).
  ssize_t read(std::span<unsigned char> into);

 private:
  // Waits until the master has output, writing waiting input whenever the terminal has room; false
  // once stopped.
  bool wait_for_output();

  using StopWake = std::stop_callback<std::function<void()>>;
  UniqueFd fd_;
  std::shared_ptr<PtyInput> input_;
  std::stop_token stop_;
  std::unique_ptr<StopWake> stop_wake_;
};

class PtyMaster {
 public:
  explicit PtyMaster(UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }
  desk::Result<desk::Done> resize(uint16_t rows, uint16_t cols);
  // The terminal's input side; one per master. It makes the master non-blocking.
  desk::Result<std::shared_ptr<PtyInput>> take_writer();
  desk::Result<PtyReader> clone_reader(std::shared_ptr<PtyInput> input, std::stop_token stop) const;

 private:
  UniqueFd fd_;
  bool writer_taken_ = false;
};

struct PtyPair {
  PtyMaster master;
  UniqueFd slave;
};

// Failures carry the system's error text.
desk::Result<PtyPair> open_pty(uint16_t rows, uint16_t cols);

struct CommandSpec {
  std::vector<std::string> argv;  // argv[0] is the program: a bare name is looked up on env's PATH
  std::string cwd;
  std::vector<std::string> env;  // complete, "KEY=value"
};

// A spawned child, leader of its own session and process group. Releasing the handle does not stop
// the process; an unreaped child is reaped in the background so that none is left a zombie.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { release(); }

  pid_t pid() const { return pid_; }
  // Waits for the child to end and reaps it.
  void reap();

 private:
  void release();
  pid_t pid_ = -1;
};

// Starts the command with the slave as controlling terminal and standard input, output and error.
// A program that cannot be executed is an error here (reported by the child through a pipe); a file
// without a "#!" line runs with /bin/sh, as execvp does.
desk::Result<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec);

}  // namespace vorn
