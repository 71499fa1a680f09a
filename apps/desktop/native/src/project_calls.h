#pragma once
// inspect_project as the router runs it: read the folder, describe it, answer.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void inspect_project_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
