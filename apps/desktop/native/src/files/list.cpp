/*
 * Lists one directory level of a project. confine_paths supplies the canonical root and target,
 * and open_beneath opens the target from the root. A DIR stream is built on that descriptor, and
 * each entry's status is taken relative to the stream rather than from a full path. Skipped names
 * and "." and ".." are dropped. The rest are sorted with folders first, then by a lower-cased key
 * computed once per entry.
 */
#include "files/list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files/beneath.h"
#include "files/paths.h"
#include "text/case.h"
#include "text/text.h"

namespace vorn {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool is_skipped(std::string_view name) {
  return std::find(kSkippedNames.begin(), kSkippedNames.end(), name) != kSkippedNames.end();
}

// Strips the canonical root and its slash, so root "/p" with full "/p/src/a.c" gives "src/a.c". A
// root of "/" loses only the leading slash. A full path outside the root falls back to the bare
// name.
std::string relative_to(const std::string& root, const std::string& full, const std::string& name) {
  if (root == "/") return full.substr(1);
  if (path_within(root, full) && full.size() > root.size()) return full.substr(root.size() + 1);
  return name;
}

}  // namespace

desk::Json to_json(const TreeEntry& entry) {
  desk::Json j = desk::Json::object();
  j["name"] = entry.name;
  j["path"] = entry.path;
  j["is_dir"] = entry.is_dir;
  j["size"] = entry.size;
  return j;
}

desk::Result<std::vector<TreeEntry>> list_dir(std::string_view root, std::string_view rel) {
  auto confined = confine_paths(root, rel);
  if (!confined) return desk::Error{confined.error()};
  auto canonical_root = canonical_path(root);
  if (!canonical_root) return desk::Error{canonical_root.error()};

  auto opened = open_beneath(confined->root, confined->target, O_RDONLY | O_DIRECTORY);
  if (!opened) return desk::Error{opened.error()};
  // release() hands the descriptor to fdopendir, which owns it on success. If fdopendir fails the
  // descriptor is still ours, and it is closed below before errno is reported.
  int fd = opened->release();
  std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
  if (!dir) {
    int err = errno;
    close(fd);
    return desk::Error{os_error_text(err)};
  }

  const std::string& base = confined->target;
  std::vector<TreeEntry> entries;
  while (true) {
    errno = 0;
    dirent* ent = readdir(dir.get());
    if (!ent) break;  // end, or a failure part-way: keep what was read
    std::string_view raw = ent->d_name;
    if (raw == "." || raw == "..") continue;
    std::string name = lossy_utf8(raw);
    if (is_skipped(name)) continue;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW lists a link as itself, so a link to a folder is not a directory here.
    // An entry that vanished after readdir fails the status and is dropped.
    if (fstatat(dirfd(dir.get()), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Built from the raw bytes rather than the lossy name, so the relative path follows the bytes
    // on disk until the final conversion.
    std::string full = base == "/" ? "/" + std::string(raw) : base + "/" + std::string(raw);
    entries.push_back(TreeEntry{name, lossy_utf8(relative_to(canonical_root.value(), full, std::string(raw))),
                                S_ISDIR(st.st_mode), static_cast<uint64_t>(st.st_size)});
  }
  // Each name is lower-cased once, not per comparison. std::string compares as unsigned bytes, with a
  // prefix sorting first.
  struct Keyed {
    std::string key;
    size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keyed.push_back({unicode_lower(entries[i].name), i});
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    bool a_dir = entries[a.index].is_dir, b_dir = entries[b.index].is_dir;
    // Folders first: this returns true only when a is a folder and b is not. stable_sort keeps
    // read order for entries whose keys are equal.
    if (a_dir != b_dir) return a_dir;
    return a.key < b.key;
  });
  std::vector<TreeEntry> sorted;
  sorted.reserve(entries.size());
  // Each index appears once in keyed, so each entry is moved out exactly once.
  for (const Keyed& k : keyed) sorted.push_back(std::move(entries[k.index]));
  return sorted;
}

}  // namespace vorn
