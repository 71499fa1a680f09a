#pragma once
// Where the pages' local storage is kept, and whether that folder still takes writes: the web
// engine writes it in a process of its own and tells nobody when a write fails.
#include <optional>
#include <string>

namespace desk {

// $XDG_DATA_HOME/<identifier>, default ~/.local/share/<identifier>.
std::string website_data_dir(const std::string& identifier);

// Writes a small file in `dir`, flushes it to disk and removes it: nothing when that worked, else
// the system's description of the failure and its number.
std::optional<std::string> storage_write_error(const std::string& dir);

}  // namespace desk
