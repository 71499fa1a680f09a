/*
 * Handles the page's theme choice: it checks the value, repaints every open window's background,
 * records it as the app's shown appearance for windows made later, and writes it to the data
 * folder only when it changed.
 */
#include "calls/appearance.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "desk/log.h"
#include "desk/storage.h"
#include "text/json_reasons.h"
#include "windows/appearance.h"

namespace vorn {

void window_theme_call(desk::AppHandle& app, desk::Invoke& call) {
  Args args(call);
  std::string theme = args.string("theme");
  auto appearance = parse_appearance(theme);
  // An unknown theme fails with the accepted values listed; a missing or non-string theme already
  // failed in the read above.
  if (args.ok() && !appearance) args.fail("theme", invalid_value(desk::Json(theme), "light, dark or system"));
  if (args.reject_if_failed()) return;
  for (const auto& window : app.windows()) window->set_appearance(*appearance);
  WindowAppearance& shown = app.state<WindowAppearance>();
  // Each page applies its theme when it starts: only a change is written.
  if (shown.value != *appearance) {
    shown.value = *appearance;
    std::string file = appearance_file(desk::website_data_dir(app.context().config.identifier));
    if (auto error = write_appearance(file, *appearance))
      desk::logger("vorn::appearance")->warn("could not keep the theme in {}: {}", file, *error);
  }
  answer(call, desk::Done{});
}

}  // namespace vorn
