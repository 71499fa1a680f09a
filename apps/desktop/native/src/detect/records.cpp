/*
 * Builds the tool and agent records by locating each fixed program with which and, when it is
 * found, taking the first line its version flag prints.
 */
#include "detect/records.h"

#include <optional>
#include <string>

#include "detect/probe.h"
#include "text/json.h"

namespace vorn {

desk::Json detected_tools() {
  struct Tool {
    const char* name;
    const char* probe;
    bool required;
  };
  // git and tmux are marked required and gh is optional; each is probed with its own version flag.
  static constexpr Tool kTools[] = {{"git", "--version", true}, {"tmux", "-V", true}, {"gh", "--version", false}};
  desk::Json out = desk::Json::array();
  for (const Tool& tool : kTools) {
    auto path = which(tool.name);
    // A program that is not found is never run, so its version stays null as well.
    auto version = path ? first_line_of(*path, tool.probe) : std::nullopt;
    desk::Json record = desk::Json::object();
    record["name"] = tool.name;
    record["path"] = to_json(path);
    record["version"] = to_json(version);
    record["required"] = tool.required;
    out.push_back(std::move(record));
  }
  return out;
}

desk::Json detected_agents() {
  struct Agent {
    const char* kind;
    const char* display_name;
  };
  static constexpr Agent kAgents[] = {{"claude", "Claude Code"}, {"codex", "Codex"}, {"gemini", "Gemini CLI"}};
  desk::Json out = desk::Json::array();
  for (const Agent& agent : kAgents) {
    auto path = which(agent.kind);
    auto version = path ? first_line_of(*path, "--version") : std::nullopt;
    desk::Json record = desk::Json::object();
    record["kind"] = agent.kind;
    record["display_name"] = agent.display_name;
    record["path"] = to_json(path);
    record["version"] = to_json(version);
    // installed reflects only whether the program was found, not whether its version probe
    // answered.
    record["installed"] = path.has_value();
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace vorn
