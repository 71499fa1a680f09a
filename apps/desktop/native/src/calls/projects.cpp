#include "project_calls.h"

#include "answer.h"
#include "args.h"
#include "project_inspect.h"
#include "project_picker.h"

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
