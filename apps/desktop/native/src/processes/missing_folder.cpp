/*
 * Uses stat to tell a vanished working folder from one that exists but cannot be used; only ENOENT
 * or ENOTDIR yield the message.
 */
#include "processes/missing_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace vorn {

std::optional<std::string> missing_folder(std::string_view dir) {
  std::string path(dir);
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) return std::nullopt;
  return "The folder " + path + " no longer exists";
}

}  // namespace vorn
