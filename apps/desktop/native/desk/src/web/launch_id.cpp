/*
 * Chooses the launch id to hand the desktop, and reads the event time at the end of a startup id.
 */
#include "web/launch_id.h"

#include <charconv>
#include <string_view>

namespace desk::detail {

const std::string& launch_id_for(bool wayland, const std::string& startup_id, const std::string& activation_token) {
  if (wayland && !activation_token.empty()) return activation_token;
  return startup_id;
}

const std::string& launch_id_for_display(GdkDisplay* display, const std::string& startup_id,
                                         const std::string& activation_token) {
  // The display's runtime type name decides, and a null display counts as not Wayland.
  bool wayland = display && std::string_view(G_OBJECT_TYPE_NAME(display)) == "GdkWaylandDisplay";
  return launch_id_for(wayland, startup_id, activation_token);
}

std::uint32_t startup_id_time(const std::string& id) {
  constexpr std::string_view kMark = "_TIME";
  // The last _TIME mark counts. For example, "app_TIME123" gives 123, while "app_TIME",
  // "app_TIME12x" or a value too large for 32 bits falls back to GDK_CURRENT_TIME.
  size_t at = id.rfind(kMark);
  if (at == std::string::npos) return GDK_CURRENT_TIME;
  std::string_view digits = std::string_view(id).substr(at + kMark.size());
  std::uint32_t time = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return GDK_CURRENT_TIME;
  return time;
}

}  // namespace desk::detail
