#pragma once
// The message for a program's working folder that is gone (removed or moved since it was chosen).
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// "The folder {dir} no longer exists" when nothing is at dir (or a component on the way is no
// folder); nothing when it is there, even if it cannot be entered.
std::optional<std::string> missing_folder(std::string_view dir);

}  // namespace vorn
