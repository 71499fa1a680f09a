#include "files/write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desk/unique_fd.h"
#include "files/paths.h"
#include "text/text.h"

namespace vorn {

desk::Result<desk::Done> write_file(std::string_view root, std::string_view rel, std::string_view text) {
  auto file = confine(root, rel);
  if (!file) return desk::Error{file.error()};
  const std::string& path = file.value();

  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return desk::Error{"that is a directory"};
    if (!S_ISREG(st.st_mode)) return desk::Error{std::string(kNotRegularFile)};
  }

  // No O_CREAT: a file that vanished after confinement is not made anew. No O_TRUNC either, so
  // nothing is cut before the opened file is known to be a regular file.
  desk::UniqueFd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return desk::Error{os_error_text(errno)};
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) return desk::Error{os_error_text(errno)};
  if (!S_ISREG(opened.st_mode)) return desk::Error{std::string(kNotRegularFile)};
  if (ftruncate(fd.get(), 0) != 0) return desk::Error{os_error_text(errno)};

  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return desk::Error{os_error_text(errno)};
    }
    done += static_cast<size_t>(n);
  }
  if (fd.close() != 0) return desk::Error{os_error_text(errno)};
  return desk::Done{};
}

}  // namespace vorn
