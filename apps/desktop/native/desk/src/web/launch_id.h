#pragma once
// The startup notification of a later launch, as the running instance hands it to the desktop.
#include <gdk/gdk.h>

#include <cstdint>
#include <string>

namespace desk::detail {

// The id the desktop understands: the activation token on Wayland (the startup id when the launch
// gave none), the startup id elsewhere.
const std::string& launch_id_for(bool wayland, const std::string& startup_id, const std::string& activation_token);
const std::string& launch_id_for_display(GdkDisplay* display, const std::string& startup_id,
                                         const std::string& activation_token);

// The launcher's event time at the end of a startup id ("..._TIME<ms>"), which lets the window take
// the focus; GDK_CURRENT_TIME when the id carries none.
std::uint32_t startup_id_time(const std::string& id);

}  // namespace desk::detail
