#pragma once
// Reading a project file as text for the viewer and editor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desk/json.h"
#include "desk/result.h"

namespace vorn {

inline constexpr size_t MAX_READ_BYTES = 2'097'152;
inline constexpr size_t BINARY_PROBE_BYTES = 8'192;

struct FileContent {
  std::string path;  // rel as the caller passed it
  std::string text;
  uint64_t lines = 0;
  bool truncated = false;
  std::string language;
  // The bytes are UTF-8; otherwise text holds U+FFFD in their place and saving it would change them.
  bool utf8 = true;
};

desk::Json to_json(const FileContent& content);

// Line feeds, plus one for a last line without one.
uint64_t count_lines(std::string_view text);

// Reads the file rel below the project folder root. Pipes, sockets and devices are refused, since
// reading them could hold the caller's thread without end.
desk::Result<FileContent> read_file(std::string_view root, std::string_view rel);

}  // namespace vorn
