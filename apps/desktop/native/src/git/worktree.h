#pragma once
// A session's own checkout: a git worktree on the session's branch, kept in the program's data folder
// so that agents never work in the user's checkout.
#include <optional>
#include <string>
#include <string_view>

#include "desk/json.h"
#include "desk/result.h"

namespace vorn {

// <data home>/<identifier>/worktrees: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
std::string worktrees_root(std::string_view identifier);

// <root>/<repository name>-<hash of its path>/<branch>, so that project and branch read from the path;
// a branch's "/" makes folders, as check-ref-format allows no "." or ".." component.
std::string session_worktree_folder(std::string_view root, std::string_view repository, std::string_view branch);

// The folder for the project at path on branch: made from the checked-out commit with a new branch, or
// the one made before. For a project below the repository's top, the same folder inside the worktree.
// Nothing when the branch already exists apart from this worktree: the caller picks another name.
desk::Result<std::optional<std::string>> git_worktree_add(std::string_view root, std::string_view path,
                                                          const std::string& branch);

struct WorktreeRemoval {
  enum class Outcome { Removed, Kept, Absent };
  std::string folder;
  Outcome outcome = Outcome::Absent;
};

// Removes the session's worktree when it has no uncommitted or untracked changes; a changed one is kept
// where it is. The branch always stays, so no commit is lost.
desk::Result<WorktreeRemoval> git_worktree_remove(std::string_view root, std::string_view path,
                                                  const std::string& branch);

desk::Json to_json(const WorktreeRemoval& removal);

}  // namespace vorn
