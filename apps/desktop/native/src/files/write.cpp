#include "files/write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "desk/unique_fd.h"
#include "files/beneath.h"
#include "files/paths.h"
#include "text/text.h"

namespace vorn {

namespace {

// Where the file goes: its folder, opened below the root, and its name in that folder.
struct Place {
  desk::UniqueFd dir;
  std::string name;
};

std::pair<std::string, std::string> split_last(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

desk::Result<Place> place_of(const Confined& folder, std::string name) {
  auto dir = open_beneath(folder.root, folder.target, O_RDONLY | O_DIRECTORY);
  if (!dir) return desk::Error{dir.error()};
  return Place{std::move(*dir), std::move(name)};
}

// The place of an existing file: the canonical target's folder, which lies below the root unless
// the target is the root itself (a project that is a single file).
desk::Result<Place> existing_place(const Confined& file) {
  auto [folder, name] = split_last(file.target);
  if (folder.empty()) folder = "/";
  Confined parent{path_within(file.root, folder) ? file.root : folder, folder};
  return place_of(parent, std::move(name));
}

// The place of a file still to be made: its folder must exist below the root, and its name must
// be a plain name in it.
desk::Result<Place> new_place(std::string_view root, std::string_view rel) {
  auto [folder, name] = split_last(rel);
  if (name.empty() || name == "." || name == "..") return desk::Error{"no such path: " + std::string(rel)};
  if (has_nul(name)) return desk::Error{"no such path: " + std::string(rel)};
  if (folder.empty() && rel.starts_with("/")) folder = "/";
  auto confined = confine_paths(root, folder);
  if (!confined) {
    if (confined.error().starts_with("no such path: ")) return desk::Error{"no such path: " + std::string(rel)};
    return desk::Error{confined.error()};
  }
  return place_of(*confined, std::move(name));
}

std::string temporary_name(const std::string& name) {
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    for (unsigned char& r : random) r = static_cast<unsigned char>(std::rand());
  }
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2], random[3],
                random[4], random[5]);
  // Short enough for any name limit, hidden, and named after the file for whoever finds one.
  return "." + name.substr(0, 180) + ".vorn-save-" + suffix;
}

bool write_all(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes text to a fresh temporary file in place's folder and renames it over place's name.
// `old` is the status of the file replaced, whose mode and owner the new one keeps.
desk::Result<desk::Done> replace(const Place& place, std::string_view text, const std::optional<struct stat>& old) {
  std::string temp;
  desk::UniqueFd fd;
  for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
    temp = temporary_name(place.name);
    // A new file gets what any new file gets (0666 less the umask); a replaced one its old mode below.
    fd.reset(
        openat(place.dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, old ? 0600 : 0666));
    if (!fd && errno != EEXIST) return desk::Error{os_error_text(errno)};
  }
  if (!fd) return desk::Error{os_error_text(EEXIST)};

  auto fail = [&](int err) -> desk::Result<desk::Done> {
    unlinkat(place.dir.get(), temp.c_str(), 0);
    return desk::Error{os_error_text(err)};
  };
  if (old) {
    // Another owner's file keeps its owner where we may give it back; the mode after, since a
    // change of owner clears the set-id bits.
    if (old->st_uid != geteuid() || old->st_gid != getegid()) {
      // Refused when we may not give it away; the file is then ours, which is all a save can do.
      [[maybe_unused]] int given = fchown(fd.get(), old->st_uid, old->st_gid);
    }
    if (fchmod(fd.get(), old->st_mode & 07777) != 0) return fail(errno);
  }
  if (!write_all(fd.get(), text)) return fail(errno);
  if (fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  if (renameat(place.dir.get(), temp.c_str(), place.dir.get(), place.name.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with its folder; the text is safe either way.
  (void)fsync(place.dir.get());
  return desk::Done{};
}

}  // namespace

desk::Result<desk::Done> write_file(std::string_view root, std::string_view rel, std::string_view text, bool create) {
  auto file = confine_paths(root, rel);
  if (!file) {
    if (!create || !file.error().starts_with("no such path: ")) return desk::Error{file.error()};
    auto place = new_place(root, rel);
    if (!place) return desk::Error{place.error()};
    struct stat st {};
    if (fstatat(place->dir.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // Something appeared there meanwhile (or is a link that leads nowhere): not ours to replace.
      return desk::Error{S_ISDIR(st.st_mode) ? "that is a directory" : "no such path: " + std::string(rel)};
    }
    return replace(*place, text, std::nullopt);
  }
  const std::string& path = file->target;

  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return desk::Error{"that is a directory"};
    if (!S_ISREG(st.st_mode)) return desk::Error{std::string(kNotRegularFile)};
  }

  auto place = existing_place(*file);
  if (!place) return desk::Error{place.error()};
  // The file itself, as its folder holds it now: a link put in its place is not followed.
  struct stat now {};
  if (fstatat(place->dir.get(), place->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return desk::Error{os_error_text(errno)};
  if (S_ISLNK(now.st_mode)) return desk::Error{"path escapes the project root"};
  if (S_ISDIR(now.st_mode)) return desk::Error{"that is a directory"};
  if (!S_ISREG(now.st_mode)) return desk::Error{std::string(kNotRegularFile)};
  // Renaming over a file needs only its folder's permission: a file we may not write stays as it is.
  if (faccessat(place->dir.get(), place->name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    return desk::Error{os_error_text(errno)};
  return replace(*place, text, now);
}

}  // namespace vorn
