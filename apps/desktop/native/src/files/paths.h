#pragma once
// Turning path texts from the pages into paths the file and git commands can use.
#include <string>
#include <string_view>

#include "desk/result.h"

namespace vorn {

// A leading "~/" becomes $HOME followed by "/"; anything else, or an unset HOME, is left alone.
std::string expand_home(std::string_view path);

// The canonical path of root joined with rel, refused unless it lies inside the canonical root.
// An empty rel names the root itself; an absolute rel replaces the root before the check.
desk::Result<std::string> confine(std::string_view root, std::string_view rel);

// confine() keeping the canonical root beside the target, for opening the target from the root.
struct Confined {
  std::string root;
  std::string target;
};
desk::Result<Confined> confine_paths(std::string_view root, std::string_view rel);

// realpath() of a text; the error is the system error text (or the NUL-byte text).
desk::Result<std::string> canonical_path(std::string_view path);

// True when path is root or lies below it, comparing whole components of canonical paths.
bool path_within(std::string_view root, std::string_view path);

inline constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";
// Pipes, sockets and devices are refused: reading or writing them could block without end.
inline constexpr std::string_view kNotRegularFile = "not a regular file";

}  // namespace vorn
