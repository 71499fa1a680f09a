#include "router.h"

#include <string_view>

#include "pty_commands.h"

namespace vorn {

namespace {

using Command = void (*)(desk::AppHandle& app, desk::Invoke& call);

struct Route {
  std::string_view name;
  Command run;
};

// Each command reads its own arguments, in its fixed order, and answers the call once.
constexpr Route kRoutes[] = {
    {"pty_spawn", pty_spawn},
    {"pty_write", pty_write},
    {"pty_resize", pty_resize},
    {"pty_kill", pty_kill},
    {"pty_alive", pty_alive},
    {"pty_tail", pty_tail},
    {"pty_running", pty_running},
};

}  // namespace

bool dispatch_command(desk::AppHandle& app, desk::Invoke& call) {
  for (const Route& route : kRoutes) {
    if (route.name == call.command()) {
      route.run(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace vorn
