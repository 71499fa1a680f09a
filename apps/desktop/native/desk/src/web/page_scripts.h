#pragma once
// Scripts the framework runs in every page before the page's own.
#include <string>
#include <string_view>

namespace desk::detail {

// Name of the script message handler with reply that carries calls.
inline constexpr const char* kMessageHandler = "desk";

// Defines window.__DESK__ { invoke(cmd, args, options), channel(handler) }. Every message it sends
// carries `key`, which only this script knows: WebKit tells the handler nothing of the frame a
// message comes from, and the handler is there in every frame.
std::string bridge_script(std::string_view key);
// Routes alert and confirm through the dialog facility's commands; prompt stays.
std::string_view dialog_script();
// Defines window.__DESK_COMPOSITED__: whether the page is composited through a GPU's GL, so that
// a page can leave WebGL to machines where it is not emulated on the CPU.
std::string_view rendering_script(bool composited);

}  // namespace desk::detail
