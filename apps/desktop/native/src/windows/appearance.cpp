/*
 * Maps appearance names to desk::Appearance and keeps the choice in a one-line file. Reading opens
 * the file without following a symlink, reads at most kMaxFile bytes and parses one name, falling
 * back to Desktop on any problem. Writing puts the name and a line feed into a per-process
 * temporary file, syncs it and renames it over the file, so a reader sees either the old or the
 * new contents whole.
 */
#include "windows/appearance.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desk/unique_fd.h"

namespace vorn {

namespace {

// Longer than any name: a larger file is not one of ours.
constexpr size_t kMaxFile = 64;

}  // namespace

std::optional<desk::Appearance> parse_appearance(std::string_view name) {
  if (name == "light") return desk::Appearance::Light;
  if (name == "dark") return desk::Appearance::Dark;
  // "system" stands for Desktop; appearance_name maps Desktop back to it.
  if (name == "system") return desk::Appearance::Desktop;
  return std::nullopt;
}

std::string_view appearance_name(desk::Appearance appearance) {
  switch (appearance) {
    case desk::Appearance::Light:
      return "light";
    case desk::Appearance::Dark:
      return "dark";
    case desk::Appearance::Desktop:
      break;
  }
  // Reached by Desktop and by any value outside the three cases.
  return "system";
}

std::string appearance_file(const std::string& data_dir) { return data_dir + "/window-theme"; }

desk::Appearance read_appearance(const std::string& file) {
  // With O_NOFOLLOW, a symlink at the path fails to open and so reads as Desktop.
  desk::UniqueFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return desk::Appearance::Desktop;
  std::string text;
  // One byte past kMaxFile lets the size check below tell that a file is too long.
  char buffer[kMaxFile + 1];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return desk::Appearance::Desktop;
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // For example, a 65-byte file returns Desktop here without reading further.
    if (text.size() > kMaxFile) return desk::Appearance::Desktop;
  }
  // Only one trailing line feed is dropped, so "dark\n\n" or "dark " stays unknown and reads as
  // Desktop.
  if (text.ends_with('\n')) text.pop_back();
  return parse_appearance(text).value_or(desk::Appearance::Desktop);
}

std::optional<std::string> write_appearance(const std::string& file, desk::Appearance appearance) {
  auto failed = [](int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; };
  // The process id keeps two running processes from writing the same temporary file.
  std::string temp = file + ".tmp-" + std::to_string(getpid());
  desk::UniqueFd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return failed(errno);
  std::string text = std::string(appearance_name(appearance)) + "\n";
  int err = 0;
  // Repeats after short writes and interrupted calls until every byte is written or a real error
  // is recorded.
  for (size_t done = 0; done < text.size() && err == 0;) {
    ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  // The new text is on disk before its name replaces the old file.
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  // An error reported by close also counts as a failed write.
  if (fd.close() != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    // On any failure the temporary file is removed, and the old file keeps its contents.
    unlink(temp.c_str());
    return failed(err);
  }
  return std::nullopt;
}

}  // namespace vorn
