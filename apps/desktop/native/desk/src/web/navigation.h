#pragma once
// A web view stays on the application's own pages: whatever asks to take it elsewhere (a link, a
// script, a form, a dropped file or link), the navigation and any new window are refused.
#include <webkit2/webkit2.h>

namespace desk::detail {

// Main thread, once per view.
void keep_on_own_pages(WebKitWebView* view);

}  // namespace desk::detail
