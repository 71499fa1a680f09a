#pragma once
// The records of what is installed: developer tools and agents, found and probed.
#include "desk/json.h"

namespace vorn {

// Arrays of ToolInfo and AgentInfo records, every entry always present.
desk::Json detected_tools();
desk::Json detected_agents();

}  // namespace vorn
