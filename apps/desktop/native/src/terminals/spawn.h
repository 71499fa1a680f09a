#pragma once
// Starting a program in a new terminal registered under the page's id.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desk/channel.h"
#include "desk/result.h"
#include "terminals/table.h"

namespace vorn {

struct SpawnRequest {
  std::string id;
  std::string cwd;
  std::string program;
  std::vector<std::string> args;
  uint16_t cols = 0;
  uint16_t rows = 0;
};

// The environment of a terminal program: `environ` without the variables of other agent and editor
// sessions, with the terminal's own ones set and the search path widened while HOME is known.
std::vector<std::string> session_environment(char** environ_, const std::string& id);
// The names session_environment removes.
std::span<const char* const> removed_variables();

// Replaces any session under the id, starts the program and its reader thread, then registers it.
// Output (even Exit) may reach the channel before this returns.
// A NUL byte in any text is refused before anything happens, leaving the table as it was.
desk::Result<desk::Done> spawn_session(Ptys& ptys, const SpawnRequest& request, desk::Channel channel);

}  // namespace vorn
