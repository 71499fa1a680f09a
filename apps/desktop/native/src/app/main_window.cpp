/*
 * Brings the main window forward and, given a route, sends its page a navigation event carrying
 * that route.
 */
#include "app/main_window.h"

#include "config/identity.h"
#include "desk/json.h"

namespace vorn {

std::string navigate_script(const std::string& route) {
  // Compact output; invalid UTF-8 becomes U+FFFD instead of throwing.
  std::string literal = desk::Json(route).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent('vorn:navigate',{detail:" + literal + "}))";
}

void show_main_window(desk::AppHandle& app, const std::optional<std::string>& route) {
  auto main = app.window(std::string(config::kMainLabel));
  if (!main) return;
  main->present();
  if (route) main->eval(navigate_script(*route));
}

}  // namespace vorn
