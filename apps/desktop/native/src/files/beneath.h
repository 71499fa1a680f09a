#pragma once
// Opening a confined path through the project root's descriptor, so that a folder swapped for a
// symbolic link after the path was checked cannot lead the open outside the root.
#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "desk/result.h"
#include "desk/unique_fd.h"

namespace vorn {

// Opens `target`, a canonical path that confine() admitted below the canonical `root`, resolving
// it from the root's own descriptor. Where the kernel offers openat2 the resolution may not leave
// the root nor use /proc links; elsewhere every component is opened in turn without following a
// link. Meeting a link that leads out is "path escapes the project root"; other failures are the
// system error text.
desk::Result<desk::UniqueFd> open_beneath(const std::string& root, const std::string& target, int flags,
                                          mode_t mode = 0);

// The same walk without openat2, for kernels that lack it (and for its tests).
desk::Result<desk::UniqueFd> open_beneath_walk(const std::string& root, const std::string& target, int flags,
                                               mode_t mode = 0);

}  // namespace vorn
