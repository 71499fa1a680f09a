#pragma once
// Saving the editor's text over an existing project file.
#include <string_view>

#include "desk/result.h"

namespace vorn {

// Replaces the whole content of the existing regular file rel below root with text's bytes.
// Never creates a file: a path that does not exist is refused by confinement.
desk::Result<desk::Done> write_file(std::string_view root, std::string_view rel, std::string_view text);

}  // namespace vorn
