/*
 * Strips this program's own variables from an Environment before it is handed on, matching each
 * key by prefix or by exact name.
 */
#include "processes/own_variables.h"

#include <string>
#include <vector>

namespace vorn {

namespace {

constexpr std::string_view kOwnPrefixes[] = {"VORN_", "DESK_", "WEBKIT_INSPECTOR_"};

constexpr std::string_view kOwnNames[] = {
    "JSC_forceRAMSize",
    "GIO_LAUNCHED_DESKTOP_FILE",
    "GIO_LAUNCHED_DESKTOP_FILE_PID",
};

bool is_own(std::string_view key) {
  for (std::string_view prefix : kOwnPrefixes)
    if (key.starts_with(prefix)) return true;
  for (std::string_view name : kOwnNames)
    if (key == name) return true;
  return false;
}

}  // namespace

// Keys are collected before any is removed, since unset changes the entries being walked; one
// unset removes every entry of its key.
void remove_own_variables(Environment& env) {
  std::vector<std::string> own;
  for (const std::string& entry : env.entries()) {
    std::string_view key = std::string_view(entry).substr(0, entry.find('='));
    if (is_own(key)) own.emplace_back(key);
  }
  for (const std::string& key : own) env.unset(key);
}

}  // namespace vorn
