#pragma once
// The terminal commands. Each reads its own arguments and answers the call itself.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void pty_spawn(desk::AppHandle& app, desk::Invoke& call);
void pty_write(desk::AppHandle& app, desk::Invoke& call);
void pty_resize(desk::AppHandle& app, desk::Invoke& call);
void pty_kill(desk::AppHandle& app, desk::Invoke& call);
void pty_alive(desk::AppHandle& app, desk::Invoke& call);
void pty_tail(desk::AppHandle& app, desk::Invoke& call);
void pty_running(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
