#include "files/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desk/unique_fd.h"
#include "files/language.h"
#include "files/paths.h"
#include "text/text.h"

namespace vorn {

desk::Json to_json(const FileContent& content) {
  desk::Json j = desk::Json::object();
  j["path"] = content.path;
  j["text"] = content.text;
  j["lines"] = content.lines;
  j["truncated"] = content.truncated;
  j["language"] = content.language;
  j["utf8"] = content.utf8;
  return j;
}

uint64_t count_lines(std::string_view text) {
  auto feeds = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++feeds;
  return feeds;
}

desk::Result<FileContent> read_file(std::string_view root, std::string_view rel) {
  auto file = confine(root, rel);
  if (!file) return desk::Error{file.error()};
  const std::string& path = file.value();

  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return desk::Error{os_error_text(errno)};
  if (S_ISDIR(st.st_mode)) return desk::Error{"that is a directory"};
  if (!S_ISREG(st.st_mode)) return desk::Error{std::string(kNotRegularFile)};

  // Non-blocking, so a pipe put in the file's place meanwhile cannot hold the open.
  desk::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return desk::Error{os_error_text(errno)};
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) return desk::Error{os_error_text(errno)};
  if (!S_ISREG(opened.st_mode)) return desk::Error{std::string(kNotRegularFile)};

  // Sized by the status, but growing if the file grew meanwhile, never past the limit.
  std::string bytes(std::min<size_t>(static_cast<size_t>(opened.st_size) + 1, MAX_READ_BYTES), '\0');
  size_t got = 0;
  while (got < MAX_READ_BYTES) {
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, MAX_READ_BYTES));
    ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return desk::Error{os_error_text(errno)};
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);

  std::string_view probe(bytes.data(), std::min(got, BINARY_PROBE_BYTES));
  if (has_nul(probe)) return desk::Error{"binary file"};

  FileContent content;
  content.path = std::string(rel);
  content.text = lossy_utf8(bytes);
  content.lines = count_lines(content.text);
  content.truncated = static_cast<uint64_t>(st.st_size) > MAX_READ_BYTES;
  content.utf8 = is_utf8(bytes, content.truncated);
  content.language = std::string(language_for_extension(file_extension(path)));
  return content;
}

}  // namespace vorn
