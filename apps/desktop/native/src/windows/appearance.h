#pragma once
// The theme the page last chose for the windows, kept in a small file of the data folder so that
// the next start paints the first frame in it.
#include <optional>
#include <string>
#include <string_view>

#include "desk/window.h"

namespace vorn {

// Managed state, main thread only: what the windows show now, for a window made later (the panel).
struct WindowAppearance {
  desk::Appearance value = desk::Appearance::Desktop;
};

// "light", "dark" or "system" (the desktop's); anything else is none.
std::optional<desk::Appearance> parse_appearance(std::string_view name);
std::string_view appearance_name(desk::Appearance appearance);

// `data_dir`/window-theme
std::string appearance_file(const std::string& data_dir);

// The file's appearance; a missing, unreadable or unknown content follows the desktop.
desk::Appearance read_appearance(const std::string& file);

// Replaces the file whole (a temporary file of its own, readable by the user alone, renamed over it);
// the system's reason when that failed.
std::optional<std::string> write_appearance(const std::string& file, desk::Appearance appearance);

}  // namespace vorn
