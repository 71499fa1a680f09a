#pragma once
// The program's own commands as the router runs them.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// `app_quit`: stops every session, asks the loop to exit with 0, answers null.
void app_quit_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
