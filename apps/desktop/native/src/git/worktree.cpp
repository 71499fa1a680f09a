#include "git/worktree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/paths.h"
#include "git/parse.h"
#include "git/run.h"
#include "text/text.h"

namespace vorn {

namespace {

// The checkout a project path belongs to: the repository's top folder and the project's place below it.
struct Place {
  std::string top;
  std::string prefix;  // empty at the top, else "sub/dir" without a trailing "/"
};

desk::Result<Place> place_of(const std::string& dir) {
  auto out = run_git(dir, {"rev-parse", "--show-toplevel", "--show-prefix"});
  if (!out) return desk::Error{out.error()};
  std::string_view text = out.value();
  size_t cut = text.find('\n');
  Place place{std::string(text.substr(0, cut)), ""};
  if (cut != std::string_view::npos) {
    std::string_view prefix = text.substr(cut + 1);
    while (!prefix.empty() && (prefix.back() == '\n' || prefix.back() == '/')) prefix.remove_suffix(1);
    place.prefix = prefix;
  }
  return place;
}

// A name git would take for an option, or one it refuses as a branch, never reaches worktree add; the
// check also keeps the folder made from it inside the root.
desk::Result<desk::Done> check_branch(const std::string& dir, const std::string& branch) {
  std::string refused = "not a branch name: " + branch;
  if (branch.empty() || branch.front() == '-') return desk::Error{refused};
  auto out = run_git(dir, {"check-ref-format", "--branch", branch});
  if (!out || trim_space(out.value()) != branch) return desk::Error{refused};
  return desk::Done{};
}

bool has_commit(const std::string& dir) { return bool(run_git(dir, {"rev-parse", "-q", "--verify", "HEAD^{commit}"})); }

bool branch_exists(const std::string& dir, const std::string& branch) {
  return bool(run_git(dir, {"rev-parse", "-q", "--verify", "refs/heads/" + branch}));
}

// Whether git lists folder among the repository's worktrees. git lists canonical paths.
desk::Result<bool> is_registered(const std::string& dir, const std::string& folder) {
  auto real = canonical_path(folder);
  if (!real) return false;
  auto out = run_git(dir, {"worktree", "list", "--porcelain", "-z"});
  if (!out) return desk::Error{out.error()};
  for (const WorktreeEntry& entry : parse_worktrees(out.value())) {
    if (!entry.is_main && entry.path == real.value()) return true;
  }
  return false;
}

std::string parent_of(std::string_view path) {
  size_t cut = path.rfind('/');
  return cut == std::string_view::npos || cut == 0 ? std::string("/") : std::string(path.substr(0, cut));
}

// Every folder down to path, private to the user; those that exist are left as they are.
desk::Result<desk::Done> make_folders(const std::string& path) {
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return desk::Error{"cannot make the worktree folder " + part + ": " + os_error_text(errno)};
    }
    if (at == std::string::npos) return desk::Done{};
  }
}

// Empty folders left between the removed worktree and the root go too; rmdir leaves any other.
void remove_empty_parents(const std::string& root, const std::string& folder) {
  for (std::string dir = parent_of(folder); dir.size() > root.size() && dir.starts_with(root + "/");
       dir = parent_of(dir)) {
    if (rmdir(dir.c_str()) != 0) return;
  }
}

std::string inside(const std::string& folder, const std::string& prefix) {
  return prefix.empty() ? folder : folder + "/" + prefix;
}

}  // namespace

std::string worktrees_root(std::string_view identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string data = xdg && *xdg == '/' ? std::string(xdg) : std::string(home ? home : "") + "/.local/share";
  return data + "/" + std::string(identifier) + "/worktrees";
}

std::string session_worktree_folder(std::string_view root, std::string_view repository, std::string_view branch) {
  // FNV-1a: two repositories of one name get folders of their own, the same ones on every run.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : repository) hash = (hash ^ c) * 1099511628211ull;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash & 0xffffffffu));
  std::string_view name = repository.substr(repository.rfind('/') + 1);
  if (name.empty()) name = "root";
  return std::string(root) + "/" + std::string(name) + "-" + digits + "/" + std::string(branch);
}

desk::Result<std::optional<std::string>> git_worktree_add(std::string_view root, std::string_view path,
                                                          const std::string& branch) {
  std::string dir = expand_home(path);
  auto place = place_of(dir);
  if (!place) return desk::Error{place.error()};
  if (auto checked = check_branch(dir, branch); !checked) return desk::Error{checked.error()};
  std::string folder = session_worktree_folder(root, place->top, branch);

  auto registered = is_registered(dir, folder);
  if (!registered) return desk::Error{registered.error()};
  if (registered.value()) return std::optional<std::string>(inside(folder, place->prefix));

  if (!has_commit(dir)) return desk::Error{"the repository has no commit yet, so there is nothing to check out"};
  if (branch_exists(dir, branch)) return std::optional<std::string>{};
  if (auto made = make_folders(parent_of(folder)); !made) return desk::Error{made.error()};
  auto added = run_git(dir, {"worktree", "add", "-b", branch, folder, "HEAD"});
  if (!added) return desk::Error{added.error()};
  return std::optional<std::string>(inside(folder, place->prefix));
}

desk::Result<WorktreeRemoval> git_worktree_remove(std::string_view root, std::string_view path,
                                                  const std::string& branch) {
  std::string dir = expand_home(path);
  auto place = place_of(dir);
  if (!place) return desk::Error{place.error()};
  if (auto checked = check_branch(dir, branch); !checked) return desk::Error{checked.error()};
  WorktreeRemoval removal{session_worktree_folder(root, place->top, branch)};

  auto registered = is_registered(dir, removal.folder);
  if (!registered) return desk::Error{registered.error()};
  if (!registered.value()) return removal;

  auto changes = run_git(removal.folder, {"status", "--porcelain", "-z"});
  if (!changes) return desk::Error{changes.error()};
  if (!changes.value().empty()) {
    removal.outcome = WorktreeRemoval::Outcome::Kept;
    return removal;
  }
  // Without --force git itself refuses a worktree that changed since the check.
  auto removed = run_git(dir, {"worktree", "remove", removal.folder});
  if (!removed) return desk::Error{removed.error()};
  remove_empty_parents(std::string(root), removal.folder);
  removal.outcome = WorktreeRemoval::Outcome::Removed;
  return removal;
}

desk::Json to_json(const WorktreeRemoval& removal) {
  const char* outcome = removal.outcome == WorktreeRemoval::Outcome::Removed ? "removed"
                        : removal.outcome == WorktreeRemoval::Outcome::Kept  ? "kept"
                                                                             : "absent";
  desk::Json json = desk::Json::object();
  json["folder"] = removal.folder;
  json["outcome"] = outcome;
  return json;
}

}  // namespace vorn
