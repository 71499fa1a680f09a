#pragma once
// Files and links dropped on a web view go to its page as data, never as a page to open: the page
// receives a `desk:drop` event on its window with detail {x, y, uris, paths} (the drop point in CSS
// pixels of the view, each dropped URI, and for a local file its path, else null) and decides what
// the drop means where it landed. Other drops (text, images) keep WebKit's own handling.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "desk/json.h"

namespace desk::detail {

// Main thread, once per view.
void route_uri_drops(WebKitWebView* view);

// The detail of the event for `uris` dropped at (x, y).
Json drop_detail(int x, int y, const std::vector<std::string>& uris);

}  // namespace desk::detail
