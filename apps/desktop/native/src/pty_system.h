#pragma once
// The pseudo-terminal layer: open a pair with a size, spawn a program on the slave side, a cloned
// reader and one writer on the master side, resize, kill. Every descriptor is close-on-exec so that
// no child inherits another terminal's master.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desk/result.h"
#include "desk/unique_fd.h"

namespace vorn {

using desk::UniqueFd;

class PtyReader {
 public:
  explicit PtyReader(UniqueFd fd) : fd_(std::move(fd)) {}
  // Bytes read: waits for some, then takes whatever more is ready at once, up to the size of `into`
  // (the terminal hands over at most 4095 bytes per read, so a fast program's output would otherwise
  // travel in pieces of a few hundred bytes). 0 at the end of output; -1 on an error (the end too,
  // for the caller).
  ssize_t read(std::span<unsigned char> into);

 private:
  UniqueFd fd_;
};

class PtyWriter {
 public:
  explicit PtyWriter(UniqueFd fd) : fd_(std::move(fd)) {}
  // All of `bytes`, or the system's error text.
  desk::Result<desk::Done> write_all(std::string_view bytes);
  // Writes go straight to the descriptor, so there is nothing buffered to flush.
  desk::Result<desk::Done> flush() { return desk::Done{}; }

 private:
  UniqueFd fd_;
};

class PtyMaster {
 public:
  explicit PtyMaster(UniqueFd fd) : fd_(std::move(fd)) {}
  int fd() const { return fd_.get(); }
  desk::Result<desk::Done> resize(uint16_t rows, uint16_t cols);
  desk::Result<PtyReader> clone_reader() const;
  // One writer per master.
  desk::Result<PtyWriter> take_writer();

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
  // Kills the child's process group and waits for the child to end.
  void kill_and_reap();

 private:
  void release();
  pid_t pid_ = -1;
};

// Starts the command with the slave as controlling terminal and standard input, output and error.
// A program that cannot be executed is an error here (reported by the child through a pipe); a file
// without a "#!" line runs with /bin/sh, as execvp does.
desk::Result<ChildProcess> spawn_on(const UniqueFd& slave, const CommandSpec& spec);

}  // namespace vorn
