/*
 * Answers --version and --help/-h itself, writing to `out` and returning status 0; any other
 * command line returns nullopt, so the caller goes on to start the program.
 */
#include "app/command_line.h"

#include "config/identity.h"

namespace vorn {

namespace {

constexpr std::string_view kUsage =
    "Usage: vorn [--help | --version]\n"
    "\n"
    "Runs command-line coding agents (claude, codex) as terminal sessions on your project folders.\n"
    "Started again while it runs, vorn brings the running window forward.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n";

}  // namespace

// The scan starts at args[1], and the first match returns at once. So "--help --version" prints
// only the usage, and a command line holding just the program gives nullopt.
std::optional<int> answer_command_line(const std::vector<std::string>& args, std::ostream& out) {
  // args[0] is the program; the first option that is ours decides.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--version") {
      // The output is the product name, a space, the version and a newline.
      out << config::kProductName << " " << config::kVersion << "\n";
      return 0;
    }
    if (args[i] == "--help" || args[i] == "-h") {
      out << kUsage;
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace vorn
