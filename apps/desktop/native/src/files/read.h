#pragma once
// Reading a project file as text for the viewer and editor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desk/json.h"
#include "desk/result.h"

namespace vorn {

inline constexpr size_t kMaxReadBytes = 2'097'152;
inline constexpr size_t kBinaryProbeBytes = 8'192;
// Longer lines are cut to this many characters: the page lays out and colours a line as a whole,
// and one line of megabytes holds it for most of a minute.
inline constexpr size_t kMaxLineChars = 10'000;

struct FileContent {
  std::string path;  // rel as the caller passed it
  std::string text;
  uint64_t lines = 0;
  bool truncated = false;
  std::string language;
  // The bytes are UTF-8; otherwise text holds U+FFFD in their place and saving it would change them.
  bool utf8 = true;
  // How many lines were cut to kMaxLineChars characters; saving such a text would lose their ends.
  uint64_t cut_lines = 0;
};

desk::Json to_json(const FileContent& content);

// Cuts every line of text longer than kMaxLineChars characters to that length, keeping its line
// feed; answers how many were cut.
uint64_t cut_long_lines(std::string& text);

// Line feeds, plus one for a last line without one.
uint64_t count_lines(std::string_view text);

// Reads the file rel below the project folder root. Pipes, sockets and devices are refused, since
// reading them could hold the caller's thread without end.
desk::Result<FileContent> read_file(std::string_view root, std::string_view rel);

}  // namespace vorn
