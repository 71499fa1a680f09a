/*
 * Reads and writes the GTK clipboard or primary selection as text. A read is asynchronous, and its
 * callback is handed to GTK as raw user data.
 */
#include "desk/clipboard.h"

#include <memory>

#include <gtk/gtk.h>

namespace desk {

namespace {

GtkClipboard* clipboard_of(Selection selection) {
  return gtk_clipboard_get(selection == Selection::Primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

using Done = std::function<void(std::optional<std::string>)>;

}  // namespace

void set_selection_text(Selection selection, const std::string& text) {
  gtk_clipboard_set_text(clipboard_of(selection), text.data(), static_cast<gint>(text.size()));
}

void request_selection_text(Selection selection, Done done) {
  // Owned by the request until GTK answers it, always exactly once.
  auto pending = std::make_unique<Done>(std::move(done));
  gtk_clipboard_request_text(
      clipboard_of(selection),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        // Taking the pointer back frees the callback after it runs. A null text from GTK reaches
        // the caller as nullopt.
        std::unique_ptr<Done> owned(static_cast<Done*>(data));
        (*owned)(text ? std::optional<std::string>(text) : std::nullopt);
      },
      pending.release());
}

}  // namespace desk
