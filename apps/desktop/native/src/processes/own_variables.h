#pragma once
// Variables that belong to this program and its web view, not to the programs it starts.
#include "processes/environment.h"

namespace vorn {

// Removes the program's own settings (VORN_*, and the framework's DESK_*), WebKit's inspector servers
// (WEBKIT_INSPECTOR_*), the JavaScript heap size set for the web process, and what a launcher set
// to describe this program (GIO_LAUNCHED_DESKTOP_FILE*): an agent or shell must not inherit a
// debugging server, a test seam or a log filter meant for Vorn.
void remove_own_variables(Environment& env);

}  // namespace vorn
