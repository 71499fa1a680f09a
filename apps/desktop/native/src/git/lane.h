#pragma once
// Which queue a call on a folder waits in: the folder's repository, found on disk without running git.
#include <string>
#include <string_view>

namespace vorn {

// The nearest folder at or above the expanded, resolved `path` that holds a ".git" entry; the
// resolved folder itself when none does, and the expanded text when it cannot be resolved. Two
// folders of one working tree give the same lane.
std::string repository_lane(std::string_view path);

}  // namespace vorn
