// The floor of a command round trip on this machine: a bare WebKitGTK web view whose script message
// handler with reply answers at once, timed by the same page script as the program's calls (the
// page side does the bridge's work too: arguments as JSON text, the answer an envelope to parse).
// Usage: reply_floor ROUNDTRIP_JS COUNT; needs DISPLAY; prints the script's result as JSON.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), R"({"ok":true,"value":[]})");
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

gboolean on_result(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(message);
  std::printf("%s\n", text);
  g_free(text);
  JSCValue* value = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  gtk_main_quit();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reply_floor ROUNDTRIP_JS COUNT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ostringstream script;
  script << in.rdbuf();
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "call", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "result", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::call", G_CALLBACK(on_call), nullptr);
  g_signal_connect(content, "script-message-with-reply-received::result", G_CALLBACK(on_result), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  std::string page = "<!doctype html><script>" + script.str() +
                     "\nconst h = window.webkit.messageHandlers;"
                     "\nconst invoke = () => h.call.postMessage({ cmd: 'pty_running', args: JSON.stringify({}) })"
                     ".then((t) => { const r = JSON.parse(t); if (!r.ok) throw r.error; return r.value; });"
                     "\nbenchRoundTrip(invoke, " +
                     std::to_string(std::atoi(argv[2])) +
                     ").then((r) => h.result.postMessage(JSON.stringify(r)), (e) => "
                     "h.result.postMessage(JSON.stringify({ error: String(e) })));"
                     "\n</script>";
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "https://localhost/");
  gtk_main();
  return 0;
}
