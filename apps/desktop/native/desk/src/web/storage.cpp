/*
 * Finds the per-application website data folder under XDG_DATA_HOME or the home directory, and
 * checks that a folder really takes writes. It does this by creating, filling, syncing and
 * removing a probe file, and turns any failure into a message carrying the errno text and number.
 */
#include "desk/storage.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "desk/unique_fd.h"

namespace desk {

std::string website_data_dir(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts: an empty or relative value such as "data" falls back to
  // ~/.local/share/<identifier>.
  if (xdg && *xdg == '/') return std::string(xdg) + "/" + identifier;
  return std::string(g_get_home_dir()) + "/.local/share/" + identifier;
}

std::optional<std::string> storage_write_error(const std::string& dir) {
  auto failed = [](int err) { return std::string(g_strerror(err)) + " (os error " + std::to_string(err) + ")"; };
  // The process id in the name keeps two running instances from writing the same probe.
  std::string probe = dir + "/.write-check-" + std::to_string(getpid());
  // O_NOFOLLOW makes a symbolic link at the probe name fail the open instead of being written
  // through.
  UniqueFd fd(open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return failed(errno);
  // A page's worth: a full disk refuses it where it might still take a byte.
  std::string block(4096, '\n');
  int err = 0;
  // Short writes continue from where they stopped and EINTR retries; any other error ends the
  // loop.
  for (size_t done = 0; done < block.size() && err == 0;) {
    ssize_t n = write(fd.get(), block.data() + done, block.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  // The sync makes errors that a file system reports only on flushing surface here.
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  // A close error is kept only when nothing failed before, so the first error is the one reported.
  if (fd.close() != 0 && err == 0) err = errno;
  // The probe is removed whatever happened, and the result of removing it is ignored.
  unlink(probe.c_str());
  if (err != 0) return failed(err);
  return std::nullopt;
}

}  // namespace desk
