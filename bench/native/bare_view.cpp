// The floor of the program's memory: two windows, each a bare WebKitGTK web view on an empty page,
// the second related to the first (one web process, as the program's windows share), with the given
// hardware acceleration policy. Runs until it is ended; the benchmark reads its processes' memory.
// Usage: bare_view never|always; needs DISPLAY.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

GtkWidget* window_with_view(WebKitSettings* settings, GtkWidget* related) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "related-view", related, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>empty</title><p>empty", "https://localhost/");
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "never") != 0 && std::strcmp(argv[1], "always") != 0)) {
    std::fprintf(stderr, "usage: bare_view never|always\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  webkit_web_context_set_cache_model(webkit_web_context_get_default(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, std::strcmp(argv[1], "never") == 0
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  GtkWidget* first = window_with_view(settings, nullptr);
  window_with_view(settings, first);
  g_object_unref(settings);
  gtk_main();
  return 0;
}
