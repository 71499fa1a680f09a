/*
 * Project commands: inspect one folder, report which of several folders are missing, and run a
 * folder picker in a task.
 */
#include "calls/projects.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "files/paths.h"
#include "processes/missing_folder.h"
#include "projects/inspect.h"
#include "projects/picker.h"

namespace vorn {

void inspect_project_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  if (args.reject_if_failed()) return;
  answer(call, inspect_project(path));
}

void missing_folders_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::vector<std::string> paths = args.strings("paths");
  if (args.reject_if_failed()) return;
  desk::Json missing = desk::Json::array();
  for (const std::string& path : paths)
    if (missing_folder(expand_home(path))) missing.push_back(path);
  answer(call, missing);
}

void pick_folder_call(desk::AppHandle& app, desk::Invoke& call) {
  // The call is copied into the task so it can be answered after this handler returns.
  app.spawn_task([&app, pending = call] { answer(pending, pick_folder(app)); });
}

}  // namespace vorn
