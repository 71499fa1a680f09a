#pragma once
// Language names for the code viewer, by file extension.
#include <optional>
#include <string_view>

namespace vorn {

// Exact, case-sensitive match; no extension or an unknown one is "text".
std::string_view language_for_extension(std::optional<std::string_view> extension);

// The text after the last "." of the last component; none when there is no "." or the only one
// leads the name (".gitignore").
std::optional<std::string_view> file_extension(std::string_view path);

}  // namespace vorn
