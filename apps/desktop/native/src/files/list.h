#pragma once
// One level of a project's file tree.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desk/json.h"
#include "desk/result.h"
#include "text/json.h"

namespace vorn {

struct TreeEntry {
  std::string name;
  std::string path;  // relative to the canonical project root, "/"-separated
  bool is_dir = false;
  uint64_t size = 0;
};

desk::Json to_json(const TreeEntry& entry);

// Version-control, dependency, build and cache folders kept out of the tree.
inline constexpr std::array<std::string_view, 11> kSkippedNames = {".git",      "dist",        ".next",       ".venv",
                                                                   "build",     "target",      ".turbo",      ".cache",
                                                                   ".DS_Store", "__pycache__", "node_modules"};

// Lists the directory rel (empty: the root) below the project folder root: directories first, then by
// Unicode-lower-cased name in byte order.
desk::Result<std::vector<TreeEntry>> list_dir(std::string_view root, std::string_view rel);

}  // namespace vorn
