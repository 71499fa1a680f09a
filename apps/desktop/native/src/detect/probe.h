#pragma once
// Finding and probing installed programs, and the user's shell.
#include <chrono>
#include <optional>
#include <string>

namespace vorn {

// A probe that has not ended by then is killed and counts as having printed nothing, so a hanging
// program cannot hold the main thread for ever.
inline constexpr std::chrono::milliseconds kProbeLimit{5000};

// What `fd` yields up to its end (the first 64 KiB of it), or nothing when the deadline comes
// first, however steadily the data keeps arriving.
std::optional<std::string> read_until(int fd, std::chrono::steady_clock::time_point deadline);

// The inherited PATH, then the usual install folders of agents and tools.
std::string tool_search_path();
// The first regular file named `name` in tool_search_path().
std::optional<std::string> which(const std::string& name);
// The trimmed first line `program argument` prints on standard output, run directly with PATH set
// to tool_search_path().
std::optional<std::string> first_line_of(const std::string& program, const std::string& argument,
                                         std::chrono::milliseconds limit = kProbeLimit);

// SHELL when set and UTF-8 (even empty), else "/bin/bash".
std::string default_shell();

}  // namespace vorn
