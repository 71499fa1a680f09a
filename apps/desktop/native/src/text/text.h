#pragma once
// Text helpers shared by every command: bytes become text as UTF-8 with invalid sequences
// replaced by U+FFFD, white space is Unicode's, and failed system calls read
// "{description} (os error N)".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// One character read from UTF-8. An invalid sequence is U+FFFD over its maximal subpart: the
// bytes that could have started a valid sequence (at least one).
struct Utf8Char {
  char32_t value;
  size_t length;
  bool valid;
};
Utf8Char utf8_at(std::string_view s, size_t i);

std::string lossy_utf8(std::string_view bytes);
// Valid UTF-8, allowing a last character cut short when cut_at_end.
bool is_utf8(std::string_view bytes, bool cut_at_end = false);

// The system takes texts as C strings and would cut them at a NUL: "/a\0b" would name "/a".
bool has_nul(std::string_view text);
bool has_nul(const std::vector<std::string>& texts);

// Unicode's White_Space property.
bool is_white_space(char32_t c);
// Length of a white-space character at the start of s, or 0.
size_t white_space_at(std::string_view s);
// Unicode white space removed at both ends.
std::string_view trim_space(std::string_view text);

// What follows `prefix` in text, or nothing when text does not start with it.
std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix);

std::string os_error_text(int errnum);

}  // namespace vorn
