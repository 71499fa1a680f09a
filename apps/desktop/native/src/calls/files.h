#pragma once
// The file commands as the router hands them over: each reads its own arguments and answers the call.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void list_dir_call(desk::AppHandle& app, desk::Invoke& call);
void read_file_call(desk::AppHandle& app, desk::Invoke& call);
void write_file_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
