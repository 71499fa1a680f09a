#pragma once
// Menus as plain data: built and inspected without a display or a bus; a backend exports them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

// A key with modifiers, written "CmdOrCtrl+Shift+N". CmdOrCtrl, Cmd and Ctrl all mean Control here.
struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;  // "N", "F5", "Space", ",", ...

  bool operator==(const Accelerator&) const = default;
};

// std::nullopt when the text is not an accelerator (unknown modifier, no key, two keys, ...).
std::optional<Accelerator> parse_accelerator(std::string_view text);

struct MenuItem {
  enum class Kind { Item, Separator, Submenu };

  Kind kind = Kind::Item;
  std::string id;  // reported back when the item is activated; empty for separators and submenus
  std::string text;
  bool enabled = true;
  std::optional<Accelerator> accelerator;
  std::vector<MenuItem> items;  // the submenu's entries

  // An accelerator that does not parse is dropped; the item is kept without one.
  static MenuItem item(std::string id, std::string text, bool enabled = true, std::string_view accelerator = {});
  static MenuItem separator();
  static MenuItem submenu(std::string text, std::vector<MenuItem> items, bool enabled = true);

  bool operator==(const MenuItem&) const = default;
};

struct Menu {
  std::vector<MenuItem> items;

  Menu& append(MenuItem item) {
    items.push_back(std::move(item));
    return *this;
  }

  bool operator==(const Menu&) const = default;
};

}  // namespace desk
