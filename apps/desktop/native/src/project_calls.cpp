/*
 * Serves the inspect_project call: reads the "path" argument, inspects that folder, and answers.
 */
#include "project_calls.h"

#include "args.h"
#include "answer.h"
#include "project_inspect.h"

namespace vorn {

void inspect_project_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string path = args.string("path");
  if (args.reject_if_failed()) return;
  answer(call, inspect_project(path));
}

}  // namespace vorn
