#include "calls/projects.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "projects/inspect.h"
#include "projects/picker.h"

namespace vorn {

void inspect_project_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  if (args.reject_if_failed()) return;
  answer(call, inspect_project(path));
}

void pick_folder_call(desk::AppHandle& app, desk::Invoke& call) {
  app.spawn_task([&app, pending = call] { answer(pending, pick_folder(app)); });
}

}  // namespace vorn
