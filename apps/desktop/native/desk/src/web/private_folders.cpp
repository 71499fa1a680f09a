/*
 * Tightens the permissions of a folder tree, and holds a restrictive umask for as long as a guard
 * object lives.
 */
#include "web/private_folders.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace desk::detail {

void make_private_folder(const std::string& dir) {
  namespace fs = std::filesystem;
  g_mkdir_with_parents(dir.c_str(), 0700);
  std::error_code ec;
  // Errors are collected instead of thrown; the iterator's constructor reuses ec, so only its own
  // failure stops the walk.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace | fs::perm_options::nofollow, ec);
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    // symlink_status looks at a link itself, so a link is neither a directory nor a regular file
    // here and keeps its mode.
    fs::file_status status = it->symlink_status(status_ec);
    if (status_ec) continue;
    std::error_code ignored;
    if (fs::is_directory(status))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::replace, ignored);
    else if (fs::is_regular_file(status))
      fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
  }
}

// umask returns the mask it replaces, and the destructor restores that mask.
ScopedPrivateUmask::ScopedPrivateUmask() : previous_(::umask(077)) {}

ScopedPrivateUmask::~ScopedPrivateUmask() { ::umask(previous_); }

}  // namespace desk::detail
