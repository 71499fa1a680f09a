#pragma once
// Whether the folder of the pages' stored data still takes writes.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

// Answers {"folder": the data folder, "error": null, or why a write there failed}.
void storage_check_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
