#pragma once
// The tray icon's menu, built whole from the session list.
#include <string>
#include <string_view>
#include <vector>

#include "desk/menu.h"
#include "tray/records.h"

namespace vorn {

inline constexpr size_t kMenuLiveItems = 8;
inline constexpr size_t kMenuStoppedItems = 20;

// Header, live sessions, the "Not running" submenu, then new / show / stop all / quit.
desk::Menu build_tray_menu(const std::vector<TraySession>& sessions);

// A goal on one line, at most 34 characters: trimmed, line feeds as spaces, long ones cut with "…".
std::string menu_label(std::string_view goal);

// "Vorn — {} running" or "Vorn — no agents running".
std::string tray_tooltip(const std::vector<TraySession>& sessions);

size_t live_count(const std::vector<TraySession>& sessions);

}  // namespace vorn
