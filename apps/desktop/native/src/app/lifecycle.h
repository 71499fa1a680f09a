#pragma once
// Start-up, window closes, later launches and the end of the event loop.
#include <string>
#include <vector>

#include "desk/app.h"
#include "desk/window.h"

namespace vorn {

// The whole start-up sequence, then the event loop; the process ends inside.
[[noreturn]] void run();

// Window-event hook: a close request only hides the window, and tells the main window's page.
void hide_on_close(desk::Window& window, desk::WindowEvent& event);

// Single-instance callback: a later launch always brings `main` back, shown, raised and focused, and
// ends the launcher's startup notification; its arguments are ignored.
void on_second_instance(desk::AppHandle& app, desk::LaterLaunch launch);

// Run-event handler: stops every terminal session on the exit request and on the exit.
void on_run_event(desk::AppHandle& app, const desk::RunEvent& event);

}  // namespace vorn
