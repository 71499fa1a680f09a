#pragma once
// Starting the programs this process runs: the terminals' programs, git and the probes.
#include <sys/types.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "desk/result.h"

namespace vorn {

struct ChildSpec {
  std::vector<std::string> argv;   // argv[0] is the program
  std::optional<std::string> cwd;  // none: this process's own
  std::vector<std::string> env;    // complete, "KEY=value"
  // What the child gets as standard input, output and error; -1 is /dev/null.
  std::array<int, 3> streams{-1, -1, -1};
  // Session: the child leads a new session, with its standard input (a terminal) as controlling
  // terminal. Detached: it leads a new session without any terminal, so what it runs cannot open
  // /dev/tty and wait there. Group: it leads a new process group. None: it stays in ours. All but
  // None make the child the leader of a process group whose id is its pid.
  enum class Leads { None, Group, Session, Detached } leads = Leads::None;
  // A bare program name is looked up on env's PATH (/bin:/usr/bin without one), as execvp does.
  bool search_path = true;
  // A file without a "#!" line runs as `/bin/sh file args...`, as execvp does.
  bool shell_runs_plain_files = false;
};

// The child's pid, or the system's error text when the program could not be started (a child
// that failed to start is reaped). The child starts with no signal blocked and every disposition
// at its default, and holds no descriptor but its three standard streams.
desk::Result<pid_t> spawn_child(const ChildSpec& spec);

}  // namespace vorn
