#pragma once
// The few options the program answers itself, before it starts or reaches a running instance.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorn {

// "--version" prints "Vorn <version>", "--help" (or "-h") a short usage, each on `out`, and the
// program then ends with the answered status. Anything else starts (or reaches) the program, which
// ignores its arguments: nullopt.
std::optional<int> answer_command_line(const std::vector<std::string>& args, std::ostream& out);

}  // namespace vorn
