#pragma once
// The colour a window shows before its page paints: without it the toolkit's own grey (the window)
// and white (the web view) flash up first.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "desk/glib_ptr.h"
#include "desk/window.h"

namespace desk::detail {

// Whether the desktop's theme is dark, read as WebKit reads it for `prefers-color-scheme`: the
// toolkit's dark preference, or a theme whose name ends in "-dark" or carries a ":dark" variant.
bool theme_is_dark(std::string_view theme_name, bool prefer_dark);

// Paints `colour` (a CSS colour text) under the window and its web view, in place of what `style`
// painted before (it then holds the new rule); an unreadable text leaves both as they were.
void paint_background(GtkWidget* window, WebKitWebView* view, const std::string& colour, GPtr<GtkCssProvider>& style);

// Main thread, GTK initialised: the toolkit's settings, or the theme GTK_THEME forces.
bool desktop_is_dark();

// The colour of `background` for `appearance`, the desktop's setting read for Appearance::Desktop.
const std::string& background_colour(const WindowBackground& background, Appearance appearance);

}  // namespace desk::detail
