#pragma once
// The terminal's copy and paste: the desktop's clipboard and primary selection.
#include "desk/app.h"
#include "desk/invoke.h"

namespace vorn {

void clipboard_write_call(desk::AppHandle& app, desk::Invoke& call);
void clipboard_read_call(desk::AppHandle& app, desk::Invoke& call);

}  // namespace vorn
