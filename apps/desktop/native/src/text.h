#pragma once
// Text helpers shared by every command: bytes become text as UTF-8 with invalid sequences
// replaced by U+FFFD, and failed system calls read "{description} (os error N)".
#include <string>
#include <string_view>

namespace vorn {

std::string lossy_utf8(std::string_view bytes);
std::string os_error_text(int errnum);

}  // namespace vorn
