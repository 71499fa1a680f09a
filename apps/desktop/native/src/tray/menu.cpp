/*
 * Builds the tray's text from the session list. The menu has a count header, live sessions up to
 * kMenuLiveItems, stopped ones up to kMenuStoppedItems in a submenu, and the fixed actions. Each
 * session item carries the id open: plus the session id, and the tooltip counts only live
 * sessions.
 */
#include "tray/menu.h"

#include <algorithm>

#include "text/text.h"

namespace vorn {

namespace {

constexpr size_t kLabelMax = 34;

}  // namespace

size_t live_count(const std::vector<TraySession>& sessions) {
  return static_cast<size_t>(std::count_if(sessions.begin(), sessions.end(), [](const auto& s) { return s.live; }));
}

std::string menu_label(std::string_view goal) {
  std::string_view text = trim_space(goal);
  std::string out;
  size_t chars = 0, i = 0, cut = std::string::npos;
  while (i < text.size()) {
    size_t len = utf8_at(text, i).length;
    // Traced with 34: cut is set before the 34th character is added, so a 35th returns the first
    // 33 characters and the ellipsis, 34 in all. A goal of exactly 34 characters passes whole.
    if (chars == kLabelMax - 1) cut = out.size();
    if (++chars > kLabelMax) return out.substr(0, cut) + "…";
    if (text[i] == '\n')
      out += ' ';
    else
      out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string tray_tooltip(const std::vector<TraySession>& sessions) {
  size_t n = live_count(sessions);
  return n == 0 ? "Vorn — no agents running" : "Vorn — " + std::to_string(n) + " running";
}

desk::Menu build_tray_menu(const std::vector<TraySession>& sessions) {
  using desk::MenuItem;
  const size_t live = live_count(sessions);
  std::string header = live == 0   ? "No agents running"
                       : live == 1 ? "1 agent running"
                                   : std::to_string(live) + " agents running";
  desk::Menu menu;
  menu.append(MenuItem::item("header", header, false));
  menu.append(MenuItem::separator());

  size_t shown_live = 0;
  std::vector<const TraySession*> stopped;
  for (const TraySession& s : sessions) {
    if (!s.live) {
      stopped.push_back(&s);
    } else if (shown_live < kMenuLiveItems) {
      menu.append(MenuItem::item("open:" + s.id, "● " + menu_label(s.goal) + "  ·  " + s.agent));
      ++shown_live;
    }
  }
  if (!stopped.empty()) {
    std::vector<MenuItem> items;
    for (size_t i = 0; i < stopped.size() && i < kMenuStoppedItems; ++i)
      items.push_back(
          MenuItem::item("open:" + stopped[i]->id, menu_label(stopped[i]->goal) + "  ·  " + stopped[i]->project));
    // The title counts every stopped session, including those past kMenuStoppedItems.
    menu.append(MenuItem::submenu("Not running (" + std::to_string(stopped.size()) + ")", std::move(items)));
  }
  // Only when there are no sessions at all; if every session has stopped, the submenu shows
  // instead.
  if (sessions.empty()) menu.append(MenuItem::item("none", "No sessions yet", false));

  menu.append(MenuItem::separator());
  menu.append(MenuItem::item("new", "New session…", true, "CmdOrCtrl+N"));
  menu.append(MenuItem::item("show", "Open Vorn"));
  if (live > 0) menu.append(MenuItem::item("stopall", "Stop all agents"));
  menu.append(MenuItem::separator());
  menu.append(MenuItem::item("quit", "Quit Vorn", true, "CmdOrCtrl+Q"));
  return menu;
}

}  // namespace vorn
