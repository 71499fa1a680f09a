/*
 * Checks built-in commands against a capability: a command passes only when both the window label
 * and the exact command string are listed, and a refusal message names both.
 */
#include "runtime/permissions.h"

#include <algorithm>

namespace desk {

bool is_builtin_command(std::string_view command) { return command.starts_with(kBuiltinPrefix); }

bool command_allowed(const Capability& capability, std::string_view label, std::string_view command) {
  auto has = [](const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  return has(capability.windows, label) && has(capability.permissions, command);
}

std::string permission_error(std::string_view command, std::string_view label) {
  return std::string(command) + " not allowed: the permission set grants it to no page of window `" +
         std::string(label) + "`";
}

}  // namespace desk
