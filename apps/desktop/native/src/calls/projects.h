#pragma once
// The project commands as the router runs them.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// inspect_project: read the folder, describe it, answer.
void inspect_project_call(desk::AppHandle& app, desk::Invoke& call);
// missing_folders: which of `paths` (each through "~/" expansion) are no longer there, in order.
void missing_folders_call(desk::AppHandle& app, desk::Invoke& call);
// pick_folder: handed to the asynchronous runtime at once and answered when the picker closes, so
// the main thread goes on running the picker.
void pick_folder_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
