#pragma once
// One session as the main window reports it to the tray, and the reader of the `sessions` argument.
#include <string>
#include <vector>

#include "desk/json.h"
#include "desk/result.h"

namespace vorn {

struct TraySession {
  std::string id;
  std::string goal;
  std::string project;
  std::string agent;   // display label: "Claude" or "Codex"
  std::string branch;  // read and kept, never shown
  bool live = false;
};

// Reads a JSON array of records, each an object with the six keys (others ignored) or an array of
// the six values in field order. On failure, the JSON reader's reason for the "invalid args" frame.
desk::Result<std::vector<TraySession>> read_tray_sessions(const desk::Json& value);

}  // namespace vorn
