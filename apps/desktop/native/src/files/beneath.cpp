/*
 * Opens a path only if it stays under a project root. After a textual check that the canonical
 * target lies within the root, the rest is resolved relative to a descriptor on the root, with
 * openat2 refusing any escape. Where openat2 is unavailable, a component-by-component walk that
 * follows no links is used instead. Escapes found either way answer the same error text.
 */
#include "files/beneath.h"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "files/paths.h"
#include "text/text.h"

namespace vorn {

namespace {

constexpr std::string_view kEscapes = "path escapes the project root";

// target without root and its separator; empty for the root itself.
std::string below(const std::string& root, const std::string& target) {
  // For root "/a" and target "/a/b/c" this yields "b/c"; for root "/" and target "/x" it yields
  // "x", since there is no extra separator to skip.
  if (target.size() <= root.size()) return {};
  return target.substr(root == "/" ? 1 : root.size() + 1);
}

desk::Result<desk::UniqueFd> open_root(const std::string& root) {
  desk::UniqueFd fd(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return desk::Error{os_error_text(errno)};
  return fd;
}

// The root itself (which may be a file) is opened by its canonical path, like any admitted path.
desk::Result<desk::UniqueFd> open_root_itself(const std::string& root, int flags, mode_t mode) {
  desk::UniqueFd fd(open(root.c_str(), flags | O_CLOEXEC, mode));
  if (!fd) return desk::Error{os_error_text(errno)};
  return fd;
}

long openat2_call(int dir, const std::string& rel, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // The mode only matters when a file can be created, so it is zeroed otherwise.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
}

}  // namespace

desk::Result<desk::UniqueFd> open_beneath_walk(const std::string& root, const std::string& target, int flags,
                                               mode_t mode) {
  if (!path_within(root, target)) return desk::Error{std::string(kEscapes)};
  std::string rel = below(root, target);
  if (rel.empty()) return open_root_itself(root, flags, mode);
  auto dir = open_root(root);
  if (!dir) return dir;
  desk::UniqueFd at = std::move(*dir);
  size_t start = 0;
  while (true) {
    size_t slash = rel.find('/', start);
    bool last = slash == std::string::npos;
    std::string name = rel.substr(start, last ? std::string::npos : slash - start);
    // The path is canonical: a "..", or a link anywhere on it, was put there after the check.
    if (name == "..") return desk::Error{std::string(kEscapes)};
    // Middle components are opened only as directory handles, only the last one gets the caller's
    // flags, and no component follows a link.
    int step = last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW;
    desk::UniqueFd next(openat(at.get(), name.c_str(), step | O_CLOEXEC, mode));
    if (!next) {
      int err = errno;
      // ELOOP from O_NOFOLLOW, or ENOTDIR on a middle step, may mean a link; fstatat tells a link,
      // reported as an escape, apart from an ordinary failure.
      if (err == ELOOP || (!last && err == ENOTDIR)) {
        struct stat st {};
        if (fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
          return desk::Error{std::string(kEscapes)};
      }
      return desk::Error{os_error_text(err)};
    }
    if (last) return next;
    at = std::move(next);
    start = slash + 1;
  }
}

desk::Result<desk::UniqueFd> open_beneath(const std::string& root, const std::string& target, int flags, mode_t mode) {
  if (!path_within(root, target)) return desk::Error{std::string(kEscapes)};
  std::string rel = below(root, target);
  if (rel.empty()) return open_root_itself(root, flags, mode);
  auto dir = open_root(root);
  if (!dir) return dir;
  long fd = openat2_call(dir->get(), rel, flags, mode);
  if (fd >= 0) return desk::UniqueFd(static_cast<int>(fd));
  int err = errno;
  if (err == ENOSYS) return open_beneath_walk(root, target, flags, mode);  // a kernel before 5.6
  // EXDEV and ELOOP from openat2 are both treated as escapes rather than plain errors.
  if (err == EXDEV || err == ELOOP) return desk::Error{std::string(kEscapes)};
  return desk::Error{os_error_text(err)};
}

}  // namespace vorn
