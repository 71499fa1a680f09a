#pragma once
// Where programs are looked for: the usable entries of an inherited PATH and the folders agents and
// developer tools install themselves into.
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The entries of a PATH value that can name a folder safely: absolute and UTF-8. An empty or
// relative entry would be searched from whatever folder a program starts in (a project's own
// `./codex`), so it is left out, and so is one that cannot be shown as text; the others stay.
std::vector<std::string> usable_entries(std::string_view path);

// The install folders, in search order: the user's own under `home` (~/.local, ~/.bun, ~/.cargo,
// npm's user prefix, each of nvm's Node versions, newest first), then Linuxbrew's and /usr/local's.
// A `home` that is not an absolute UTF-8 path gives only the last two.
std::vector<std::string> install_folders(const std::string& home);

// The bin folder of npm's user prefix: `prefix` of ~/.npmrc when it names an absolute folder
// (a leading "~/" is the home folder), else ~/.npm-global.
std::string npm_prefix_bin(const std::string& home);

// `first` then `then`, each folder once, at its first place, ":"-joined.
std::string join_search_path(const std::vector<std::string>& first, const std::vector<std::string>& then);

}  // namespace vorn
