#pragma once
// Routes a page's command call by its exact name to the operation that owns it.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// The invoke handler: true once the call is answered or handed on; false for an unknown name,
// leaving the answer to the framework.
bool dispatch_command(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
