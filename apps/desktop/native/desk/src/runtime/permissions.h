#pragma once
// The check of the framework's built-in commands ("plugin:<family>|<name>") against the capability.
#include <string>
#include <string_view>

#include "desk/app.h"

namespace desk {

inline constexpr std::string_view kBuiltinPrefix = "plugin:";

bool is_builtin_command(std::string_view command);

// True when the capability grants `command` to the window labelled `label`.
bool command_allowed(const Capability& capability, std::string_view label, std::string_view command);

// The rejection a page gets for a refused built-in command.
std::string permission_error(std::string_view command, std::string_view label);

}  // namespace desk
