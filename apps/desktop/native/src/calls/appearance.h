#pragma once
// The theme the page applies, for the windows' own backgrounds.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// {"theme": "light", "dark" or "system"}: every window paints that theme's background under its page,
// a window made later too, and the next start begins with it.
void window_theme_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
