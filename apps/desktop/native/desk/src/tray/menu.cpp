/*
 * Parses accelerator text such as "Ctrl+Shift+Q" into an Accelerator and builds the three kinds of
 * MenuItem. parse_accelerator splits the text on '+': every token before the last must name a
 * modifier through apply_modifier, and the last must pass is_key, or the whole text is rejected.
 * MenuItem::item parses its accelerator only when one is given, and an unparsable one leaves the
 * item with no shortcut.
 */
#include "desk/menu.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace desk {

namespace {

// ASCII case-insensitive equality; the size check comes first, so std::equal never reads past the
// end of b.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Sets the modifier the token names; false when it names none.
bool apply_modifier(std::string_view token, Accelerator& acc) {
  // All eight spellings set the same control flag, so "Cmd+Q" and "Ctrl+Q" parse to the same
  // Accelerator.
  static constexpr std::array<std::string_view, 8> control = {
      "CmdOrCtrl", "CommandOrControl", "CmdOrControl", "CommandOrCtrl", "Cmd", "Command", "Ctrl", "Control"};
  for (auto name : control)
    if (iequals(token, name)) return acc.control = true;
  if (iequals(token, "Shift")) return acc.shift = true;
  if (iequals(token, "Alt") || iequals(token, "Option") || iequals(token, "AltGr")) return acc.alt = true;
  if (iequals(token, "Super") || iequals(token, "Meta")) return acc.super = true;
  return false;
}

bool is_key(std::string_view token) {
  // The token is never empty here, because parse_accelerator rejects empty tokens first; isgraph
  // admits any printable character except a space.
  if (token.size() == 1) return std::isgraph(static_cast<unsigned char>(token[0])) != 0;
  // Function keys: "F5" and "f12" pass, while "F", "F0", "F25" and "Fx" fail and never reach the
  // named list.
  if ((token[0] == 'F' || token[0] == 'f') && token.size() <= 3) {
    int n = 0;
    for (char c : token.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 24;
  }
  // Plus and Minus need names because a literal '+' can never reach here: it is the separator.
  static constexpr std::array<std::string_view, 19> named = {
      "Space", "Tab",    "Enter",    "Return", "Escape", "Esc",  "Backspace", "Delete", "Insert", "Home",
      "End",   "PageUp", "PageDown", "Up",     "Down",   "Left", "Right",     "Plus",   "Minus"};
  return std::any_of(named.begin(), named.end(), [&](auto n) { return iequals(token, n); });
}

}  // namespace

// Trace of "Ctrl+Shift+F5": "Ctrl" and "Shift" set modifiers, and "F5", having no '+' after it,
// becomes the key as written. "Ctrl++" and "Ctrl+" yield an empty token and "Ctrl" alone is not a
// key, so all three give nullopt.
std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator acc;
  while (true) {
    size_t plus = text.find('+');
    std::string_view token = text.substr(0, plus);
    if (token.empty()) return std::nullopt;
    if (plus == std::string_view::npos) {
      if (!is_key(token)) return std::nullopt;
      acc.key = std::string(token);
      return acc;
    }
    if (!apply_modifier(token, acc)) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
}

MenuItem MenuItem::item(std::string id, std::string text, bool enabled, std::string_view accelerator) {
  MenuItem m;
  m.id = std::move(id);
  m.text = std::move(text);
  m.enabled = enabled;
  if (!accelerator.empty()) m.accelerator = parse_accelerator(accelerator);
  return m;
}

MenuItem MenuItem::separator() {
  MenuItem m;
  m.kind = Kind::Separator;
  return m;
}

MenuItem MenuItem::submenu(std::string text, std::vector<MenuItem> items, bool enabled) {
  MenuItem m;
  m.kind = Kind::Submenu;
  m.text = std::move(text);
  m.enabled = enabled;
  m.items = std::move(items);
  return m;
}

}  // namespace desk
