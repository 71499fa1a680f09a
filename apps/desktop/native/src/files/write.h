#pragma once
// Saving the editor's text over a project file.
#include <string_view>

#include "desk/result.h"

namespace vorn {

// Replaces the whole content of the existing regular file rel below root with text's bytes. The
// new text goes to a temporary file in the same folder, flushed to disk and given the old file's
// mode, which is then renamed over the old one: a failure at any step leaves the old file as it
// was and no temporary file behind. With `create`, a file that does not exist (one deleted while
// open) is made anew in its folder, which must exist below root; without it a missing file is
// refused by confinement.
desk::Result<desk::Done> write_file(std::string_view root, std::string_view rel, std::string_view text,
                                    bool create = false);

}  // namespace vorn
