#pragma once
// Describing a folder the user names as a project.
#include <optional>
#include <string>
#include <string_view>

#include "desk/json.h"
#include "desk/result.h"

namespace vorn {

struct ProjectInfo {
  std::string name;
  std::string path;  // after home expansion, otherwise as passed
  bool is_git = false;
  std::optional<std::string> branch;
};

desk::Json to_json(const ProjectInfo& info);

// The folder's own name: the last component, ignoring empty and "." components; none for "/" or a
// path ending in "..".
std::optional<std::string> folder_name(std::string_view path);

desk::Result<ProjectInfo> inspect_project(std::string_view path);

}  // namespace vorn
