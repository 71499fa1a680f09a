#pragma once
// Lower-casing by the Unicode default lower-case mapping, the same as Python's str.lower: whole-text
// rules such as the final sigma apply, and no locale's tailoring does.
#include <string>
#include <string_view>

namespace vorn {

// `text` must be valid UTF-8.
std::string unicode_lower(std::string_view text);

}  // namespace vorn
