/*
 * Turns path texts into canonical paths confined below a project root. canonical_path wraps
 * realpath. confine_paths canonicalises the root, joins rel onto it, canonicalises the join and
 * accepts it only when path_within shows it lies inside; confine keeps just the target. Both sides
 * are resolved, so links in rel are followed before the check is made.
 */
#include "files/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "text/text.h"

namespace vorn {

std::string expand_home(std::string_view path) {
  if (auto in_home = after_prefix(path, "~/")) {
    if (const char* home = std::getenv("HOME")) {
      return lossy_utf8(home) + "/" + std::string(*in_home);
    }
  }
  return std::string(path);
}

desk::Result<std::string> canonical_path(std::string_view path) {
  if (has_nul(path)) return desk::Error{std::string(kNulInPath)};
  std::string owned(path);
  // With a null buffer, realpath allocates the result; the unique_ptr releases it with free() on
  // every return.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(owned.c_str(), nullptr), &std::free);
  if (!resolved) return desk::Error{os_error_text(errno)};
  return std::string(resolved.get());
}

bool path_within(std::string_view root, std::string_view path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  // Compares whole components: root "/a/b" admits "/a/b" and "/a/b/c" but not "/a/bc", which only
  // shares the prefix text.
  if (path.substr(0, root.size()) != root) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

desk::Result<std::string> confine(std::string_view root, std::string_view rel) {
  auto confined = confine_paths(root, rel);
  if (!confined) return desk::Error{confined.error()};
  return std::move(confined->target);
}

desk::Result<Confined> confine_paths(std::string_view root, std::string_view rel) {
  auto canonical_root = canonical_path(root);
  if (!canonical_root) return desk::Error{"bad project root: " + canonical_root.error()};
  const std::string& base = canonical_root.value();

  std::string target;
  if (rel.empty()) {
    target = base;
  } else if (rel[0] == '/') {
    target = std::string(rel);
  } else {
    target = base == "/" ? "/" + std::string(rel) : base + "/" + std::string(rel);
  }

  auto canonical_target = canonical_path(target);
  // Any resolution failure, a missing path among them, is reported as "no such path" with rel as
  // the caller gave it.
  if (!canonical_target) return desk::Error{"no such path: " + std::string(rel)};
  if (!path_within(base, canonical_target.value())) return desk::Error{"path escapes the project root"};
  return Confined{base, std::move(canonical_target.value())};
}

}  // namespace vorn
