#pragma once
// The detection commands as the router runs them. They take no arguments, so any payload will do.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void detect_tools_call(desk::AppHandle& app, desk::Invoke& call);
void detect_agents_call(desk::AppHandle& app, desk::Invoke& call);
void default_shell_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
