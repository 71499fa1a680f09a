/*
 * Stops the terminal sessions first, then asks the loop to exit and answers.
 */
#include "calls/lifecycle.h"

#include "calls/answer.h"
#include "terminals/table.h"

namespace vorn {

void app_quit_call(desk::AppHandle& app, desk::Invoke& call) {
  stop_all_sessions(app.state<Ptys>());
  app.exit(0);
  answer(call, desk::Done{});
}

}  // namespace vorn
