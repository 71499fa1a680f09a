/*
 * Intercepts drops that carry a URI list on a web view. The drag-drop handler marks the view and
 * requests the text/uri-list data itself. The drag-data-received handler recognises that mark,
 * keeps the data from WebKit, finishes the drag and dispatches a desk:drop event whose detail
 * drop_detail builds. The mark is the only state the two handlers share, and data that arrives
 * without it was requested by WebKit and passes through untouched.
 */
#include "web/drops.h"

#include <gtk/gtk.h>

#include <string_view>

#include "desk/glib_ptr.h"

namespace desk::detail {

namespace {

constexpr const char* kUriList = "text/uri-list";
// Set on the view between its drop and the data that drop asked for.
constexpr const char* kPendingKey = "desk-uri-drop-pending";

// Only drops whose targets include text/uri-list are taken over; a drop offering, say, just plain
// text or an image gets false here and stays with WebKit.
bool offers_uris(GdkDragContext* context) {
  GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  return false;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!offers_uris(context)) return FALSE;  // WebKit's own drop
  // Set before the request, so that on_data recognises the data this request brings as ours.
  g_object_set_data(G_OBJECT(widget), kPendingKey, GINT_TO_POINTER(1));
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  return TRUE;  // WebKit never sees it, so it never opens the dropped URI
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint, guint time,
             gpointer) {
  if (!g_object_get_data(G_OBJECT(widget), kPendingKey)) return;  // data WebKit asked for itself
  // Cleared at once so that a later request made by WebKit is not taken; stopping the emission
  // keeps the signal's further handlers from seeing this data.
  g_object_set_data(G_OBJECT(widget), kPendingKey, nullptr);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  GLibPtr<char*, g_strfreev> uris(gtk_selection_data_get_uris(data));
  std::vector<std::string> list;
  for (char** u = uris.get(); u && *u; ++u) list.emplace_back(*u);
  // The drag counts as successful only when at least one URI came through; FALSE for delete leaves
  // the source's data in place.
  gtk_drag_finish(context, !list.empty(), FALSE, time);
  if (list.empty()) return;
  // The detail is dumped with ensure_ascii and the replace handler, so non-ASCII is escaped and
  // invalid UTF-8 in a URI becomes U+FFFD instead of throwing; the JSON text is spliced in as a
  // script expression.
  std::string script = "window.dispatchEvent(new CustomEvent(\"desk:drop\", {detail: " +
                       drop_detail(x, y, list).dump(-1, ' ', true, Json::error_handler_t::replace) + "}));";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

Json drop_detail(int x, int y, const std::vector<std::string>& uris) {
  Json paths = Json::array();
  for (const std::string& uri : uris) {
    char* host = nullptr;
    // g_filename_from_uri gives a path only for file: URIs, null otherwise, and hands back the
    // URI's host separately, owned by the caller.
    GCharPtr path(g_filename_from_uri(uri.c_str(), &host, nullptr));
    GCharPtr owned_host(host);
    // A file on another machine has no path here.
    const bool local = !host || std::string_view(host) == "localhost" || std::string_view(host) == g_get_host_name();
    if (path && local)
      paths.push_back(std::string(path.get()));
    else
      paths.push_back(nullptr);
  }
  return Json{{"x", x}, {"y", y}, {"uris", uris}, {"paths", std::move(paths)}};
}

void route_uri_drops(WebKitWebView* view) {
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr);
}

}  // namespace desk::detail
