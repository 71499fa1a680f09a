/*
 * Reads a confined project file as viewer text. read_file checks the target by path, opens it
 * again from the root and checks the descriptor, then reads at most kMaxReadBytes. It refuses a
 * NUL in the first kBinaryProbeBytes. It then converts to UTF-8 with replacements, cuts long lines
 * and counts the lines that remain. The status taken before the open decides truncated; the one
 * taken after decides what is read.
 */
#include "files/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desk/unique_fd.h"
#include "files/beneath.h"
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
  j["cut_lines"] = content.cut_lines;
  return j;
}

uint64_t count_lines(std::string_view text) {
  // For example "a\nb" has one feed plus one for the unterminated "b", giving 2; "a\n" gives 1 and
  // "" gives 0.
  auto feeds = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++feeds;
  return feeds;
}

uint64_t cut_long_lines(std::string& text) {
  uint64_t cut = 0;
  size_t out = 0;  // the text is rewritten in place, each line moved up over what earlier cuts freed
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    bool has_feed = end != std::string::npos;
    if (!has_feed) end = text.size();
    // Count characters by their first bytes; the text is valid UTF-8 here.
    size_t kept = at;
    size_t chars = 0;
    // Each pass takes one lead byte and then its continuation bytes (10xxxxxx), so chars counts
    // code points; "é" is two bytes but one character.
    while (kept < end && chars < kMaxLineChars) {
      ++kept;
      while (kept < end && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) ++kept;
      ++chars;
    }
    if (kept < end) ++cut;
    // Copying starts only once a cut has opened a gap; before that, each line already sits at out.
    if (out != at)
      std::copy(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(kept),
                text.begin() + static_cast<std::ptrdiff_t>(out));
    out += kept - at;
    // A cut line keeps its line feed, so count_lines gives the same number afterwards.
    if (has_feed) text[out++] = '\n';
    at = has_feed ? end + 1 : end;
  }
  text.resize(out);
  return cut;
}

desk::Result<FileContent> read_file(std::string_view root, std::string_view rel) {
  auto file = confine_paths(root, rel);
  if (!file) return desk::Error{file.error()};
  const std::string& path = file->target;

  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return desk::Error{os_error_text(errno)};
  if (S_ISDIR(st.st_mode)) return desk::Error{"that is a directory"};
  if (!S_ISREG(st.st_mode)) return desk::Error{std::string(kNotRegularFile)};

  // Non-blocking, so a pipe put in the file's place meanwhile cannot hold the open.
  auto fd_or = open_beneath(file->root, path, O_RDONLY | O_NONBLOCK);
  if (!fd_or) return desk::Error{fd_or.error()};
  desk::UniqueFd fd = std::move(*fd_or);
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) return desk::Error{os_error_text(errno)};
  if (!S_ISREG(opened.st_mode)) return desk::Error{std::string(kNotRegularFile)};

  // Sized by the status, but growing if the file grew meanwhile, never past the limit.
  std::string bytes(std::min<size_t>(static_cast<size_t>(opened.st_size) + 1, kMaxReadBytes), '\0');
  size_t got = 0;
  while (got < kMaxReadBytes) {
    // Doubles the buffer, capped at kMaxReadBytes. The loop stops once got reaches the cap, so no
    // more than that many bytes are kept.
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, kMaxReadBytes));
    ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // An interrupted read is simply retried; any other failure ends the read with the system
      // error text.
      if (errno == EINTR) continue;
      return desk::Error{os_error_text(errno)};
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);

  std::string_view probe(bytes.data(), std::min(got, kBinaryProbeBytes));
  // Only the first kBinaryProbeBytes are checked, so a NUL further in does not make the file
  // binary.
  if (has_nul(probe)) return desk::Error{"binary file"};

  FileContent content;
  content.path = std::string(rel);
  content.text = lossy_utf8(bytes);
  content.cut_lines = cut_long_lines(content.text);
  content.lines = count_lines(content.text);
  // Judged from the first status: a 3 MiB file reports true, and only its first 2 MiB are kept.
  content.truncated = static_cast<uint64_t>(st.st_size) > kMaxReadBytes;
  content.utf8 = is_utf8(bytes, content.truncated);
  // The extension is taken from the canonical path, so a link is coloured by its target's name,
  // not by rel's.
  content.language = std::string(language_for_extension(file_extension(path)));
  return content;
}

}  // namespace vorn
