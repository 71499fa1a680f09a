#pragma once
// The terminal commands as the router runs them: each reads its own arguments and answers the call itself.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void pty_spawn_call(desk::AppHandle& app, desk::Invoke& call);
void pty_write_call(desk::AppHandle& app, desk::Invoke& call);
void pty_resize_call(desk::AppHandle& app, desk::Invoke& call);
void pty_kill_call(desk::AppHandle& app, desk::Invoke& call);
void pty_alive_call(desk::AppHandle& app, desk::Invoke& call);
void pty_tail_call(desk::AppHandle& app, desk::Invoke& call);
// A view taking over a running terminal: its tail, then its stream.
void pty_attach_call(desk::AppHandle& app, desk::Invoke& call);
void pty_watch_call(desk::AppHandle& app, desk::Invoke& call);
void pty_running_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
