#pragma once
// Scripts the framework runs in every page before the page's own.
#include <string_view>

namespace desk::detail {

// Name of the script message handler with reply that carries calls.
inline constexpr const char* kMessageHandler = "desk";

// Defines window.__DESK__ { invoke(cmd, args, options), channel(handler) }.
std::string_view bridge_script();
// Routes alert and confirm through the dialog facility's commands; prompt stays.
std::string_view dialog_script();
// Defines window.__DESK_COMPOSITED__: whether the page is composited through a GPU's GL, so that
// a page can leave WebGL to machines where it is not emulated on the CPU.
std::string_view rendering_script(bool composited);

}  // namespace desk::detail
