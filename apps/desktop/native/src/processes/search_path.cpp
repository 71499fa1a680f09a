/*
 * Builds program search paths. usable_entries keeps the absolute UTF-8 entries of a PATH value,
 * and install_folders lists the tool folders under a home folder. Those include npm's prefix read
 * from ~/.npmrc and one folder per nvm Node version. join_search_path merges two such lists into
 * one ":"-joined value, keeping each folder only at its first place.
 */
#include "processes/search_path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <tuple>

#include "text/text.h"

namespace vorn {

namespace {

// Needs more than one character, so "/" alone fails too, and install_folders then gives only the
// two system folders.
bool usable_home(const std::string& home) { return home.size() > 1 && home.front() == '/' && is_utf8(home); }

// A string of only spaces, tabs and line ends gives an empty view; "  a b\n" gives "a b".
std::string_view trimmed(std::string_view s) {
  const char* space = " \t\r\n";
  size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// "v20.11.1" as (20, 11, 1); nothing for a name of another form.
std::optional<std::tuple<long, long, long>> node_version(const std::string& name) {
  long major = 0, minor = 0, patch = 0;
  char rest = 0;
  // sscanf returns 4 when a character follows the patch number, so "v20.11.1-rc" gives nothing, as
  // does "v20.11", which returns 2.
  if (std::sscanf(name.c_str(), "v%ld.%ld.%ld%c", &major, &minor, &patch, &rest) != 3) return std::nullopt;
  return std::tuple{major, minor, patch};
}

// ~/.nvm/versions/node/<version>/bin for each installed version, newest first; names of another
// form after them, by name.
std::vector<std::string> nvm_folders(const std::string& home) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code form never throws: a missing folder gives no names, and an error partway stops
  // with the names found so far.
  for (fs::directory_iterator it(home + "/.nvm/versions/node", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  // Versions compare as numbers, so v20.0.0 comes before v9.0.0 although "v20" sorts before "v9"
  // as text. Equal versions written differently ("v020.1.1", "v20.1.1") fall back to the name, and
  // any version comes before any other name.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    auto va = node_version(a), vb = node_version(b);
    if (va && vb) return *va != *vb ? *va > *vb : a < b;
    if (va || vb) return va.has_value();
    return a < b;
  });
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(home + "/.nvm/versions/node/" + name + "/bin");
  return out;
}

}  // namespace

std::vector<std::string> usable_entries(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  // "<=" lets the text after the last ':' count as an entry. "/a::/b:" yields "/a", "", "/b", "",
  // and only "/a" and "/b" are kept, while an empty path yields one empty entry and nothing.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view entry = path.substr(start, end - start);
    start = end + 1;
    if (entry.starts_with('/') && is_utf8(entry)) out.emplace_back(entry);
  }
  return out;
}

std::string npm_prefix_bin(const std::string& home) {
  std::ifstream npmrc(home + "/.npmrc");
  std::string prefix;
  // A missing file gives no lines, so the prefix stays empty and the fallback applies; when
  // several prefix lines appear, the last one wins.
  for (std::string line; std::getline(npmrc, line);) {
    std::string_view l = trimmed(line);
    size_t eq = l.find('=');
    // Skips blank lines, comment lines starting with '#' or ';', and lines with no '='.
    if (l.empty() || l.front() == '#' || l.front() == ';' || eq == std::string_view::npos) continue;
    if (trimmed(l.substr(0, eq)) != "prefix") continue;
    std::string_view value = trimmed(l.substr(eq + 1));
    // Quotes come off only when both ends carry the same one; "x' stays as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    auto in_home = after_prefix(value, "~/");
    prefix = in_home ? home + "/" + std::string(*in_home) : std::string(value);
  }
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  // An empty, relative or non-UTF-8 prefix falls back to the default folder.
  if (!prefix.starts_with('/') || !is_utf8(prefix)) prefix = home + "/.npm-global";
  return prefix == "/" ? "/bin" : prefix + "/bin";
}

std::vector<std::string> install_folders(const std::string& home) {
  std::vector<std::string> out;
  if (usable_home(home)) {
    // Drops one trailing slash so "/home/u/" gives "/home/u/.local/bin" and not a doubled slash.
    std::string h = home.back() == '/' ? home.substr(0, home.size() - 1) : home;
    out = {h + "/.local/bin", h + "/.bun/bin", h + "/.cargo/bin", npm_prefix_bin(h)};
    for (std::string& folder : nvm_folders(h)) out.push_back(std::move(folder));
  }
  out.emplace_back("/home/linuxbrew/.linuxbrew/bin");
  out.emplace_back("/usr/local/bin");
  return out;
}

std::string join_search_path(const std::vector<std::string>& first, const std::vector<std::string>& then) {
  std::vector<std::string_view> seen;
  std::string out;
  for (const auto* list : {&first, &then}) {
    for (const std::string& folder : *list) {
      // Empty folders are skipped, so no "::" appears. With first {"/a","/b"} and then
      // {"/b","/c"}, the result is "/a:/b:/c".
      if (folder.empty() || std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
      seen.push_back(folder);
      if (!out.empty()) out.push_back(':');
      out += folder;
    }
  }
  return out;
}

}  // namespace vorn
