/*
 * Decides whether the desktop looks dark, from GTK settings or a GTK_THEME override, and picks the
 * window's light or dark background colour accordingly. It paints that colour on both the web view
 * and the window's CSS.
 */
#include "web/background.h"

#include "desk/glib_ptr.h"

namespace desk::detail {

bool theme_is_dark(std::string_view theme_name, bool prefer_dark) {
  constexpr std::string_view kDark = "-dark";
  auto lower = [](std::string_view s) {
    std::string out(s);
    // Lowercases ASCII only, so "Adwaita-Dark" becomes "adwaita-dark" and matches the "-dark"
    // suffix; "Adwaita:dark" matches through ":dark".
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  std::string name = lower(theme_name);
  return prefer_dark || name.ends_with(kDark) || name.find(":dark") != std::string::npos;
}

void paint_background(GtkWidget* window, WebKitWebView* view, const std::string& colour, GPtr<GtkCssProvider>& style) {
  GdkRGBA rgba{};
  if (colour.empty() || !gdk_rgba_parse(&rgba, colour.c_str())) return;
  // The web view is coloured before the CSS rule is built, so a failed rule load below still
  // leaves the view painted.
  webkit_web_view_set_background_color(view, &rgba);
  // Written back from the parsed value, so the style rule holds nothing but a colour.
  GCharPtr text(gdk_rgba_to_string(&rgba));
  std::string rule = std::string("window { background-color: ") + text.get() + "; }";
  auto provider = adopt(gtk_css_provider_new());
  if (!gtk_css_provider_load_from_data(provider.get(), rule.c_str(), -1, nullptr)) return;
  GtkStyleContext* context = gtk_widget_get_style_context(window);
  // The previous rule is removed first so repeated calls do not stack providers on the window.
  if (style) gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(style.get()));
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  style = std::move(provider);
}

const std::string& background_colour(const WindowBackground& background, Appearance appearance) {
  // For Appearance::Desktop the settings are read afresh on each call.
  bool dark = appearance == Appearance::Dark || (appearance == Appearance::Desktop && desktop_is_dark());
  return dark ? background.dark : background.light;
}

bool desktop_is_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  GCharPtr owned(name);
  // GTK_THEME replaces the configured theme, and its ":dark" variant is dark for WebKit too.
  const char* forced = g_getenv("GTK_THEME");
  // GTK_THEME, when set, is used in place of the configured name; the dark preference still counts
  // either way.
  return theme_is_dark(forced ? forced : owned ? owned.get() : "", prefer_dark != FALSE);
}

}  // namespace desk::detail
