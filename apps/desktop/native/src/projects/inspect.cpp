/*
 * Describes a folder as a project: expands the home prefix, checks it is a directory, reads the
 * git branch when it is a repository, and names it by its last component.
 */
#include "projects/inspect.h"

#include <sys/stat.h>

#include "files/paths.h"
#include "git/run.h"
#include "text/json.h"
#include "text/text.h"

namespace vorn {

desk::Json to_json(const ProjectInfo& info) {
  desk::Json j = desk::Json::object();
  j["name"] = info.name;
  j["path"] = info.path;
  j["is_git"] = info.is_git;
  j["branch"] = to_json(info.branch);
  return j;
}

std::optional<std::string> folder_name(std::string_view path) {
  std::optional<std::string_view> last;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Empty parts from doubled or trailing slashes and "." are skipped, so "/a/b/./" gives "b".
    if (!part.empty() && part != ".") last = part;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (!last || *last == "..") return std::nullopt;
  return lossy_utf8(*last);
}

desk::Result<ProjectInfo> inspect_project(std::string_view path) {
  std::string folder = expand_home(path);
  struct stat st {};
  // A NUL would cut the path short inside stat, so it is refused like a missing folder.
  if (has_nul(folder) || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return desk::Error{"not a directory: " + std::string(path)};
  }
  ProjectInfo info;
  info.is_git = is_git_repo(folder);
  if (info.is_git) {
    // When the status cannot be read, branch stays empty.
    if (auto status = read_status(folder)) info.branch = status.value().branch;
  }
  // "/" has no name of its own, so the path as passed is used.
  info.name = folder_name(folder).value_or(std::string(path));
  info.path = folder;
  return info;
}

}  // namespace vorn
