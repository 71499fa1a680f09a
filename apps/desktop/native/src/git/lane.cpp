/*
 * Finds the repository folder a path belongs to. It walks from the resolved path up toward "/" and
 * stops at the first folder holding a ".git" entry of any kind; lstat counts a ".git" file or link
 * too.
 */
#include "git/lane.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "files/paths.h"

namespace vorn {

std::string repository_lane(std::string_view path) {
  std::string folder = expand_home(path);
  char resolved[PATH_MAX];
  if (folder.find('\0') != std::string::npos || !::realpath(folder.c_str(), resolved)) return folder;
  std::string at = resolved;
  for (std::string dir = at;;) {
    struct stat st {};
    if (::lstat((dir == "/" ? std::string("/.git") : dir + "/.git").c_str(), &st) == 0) return dir;
    if (dir == "/") return at;
    auto slash = dir.rfind('/');
    // slash == 0 means the parent is the root; for example "/home" steps to "/".
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
}

}  // namespace vorn
