/*
 * Shows a native GTK folder chooser and hands the chosen folder, or none, to a callback.
 * pick_folder builds the dialog on the main thread, moving it and the callback into a heap
 * PendingPicker whose ownership passes to the "response" handler. on_response takes the picker
 * back, reads the filename only on accept, disconnects itself, frees the picker and only then
 * calls the callback.
 */
#include "desk/dialog.h"

#include <gtk/gtk.h>

#include <memory>

#include "desk/app.h"
#include "desk/glib_ptr.h"
#include "runtime/main_thread.h"

namespace desk {

namespace {

struct PendingPicker {
  GPtr<GtkFileChooserNative> dialog;
  FolderChosen done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingPicker> pending(static_cast<PendingPicker*>(data));
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (path) folder = std::string(path.get());
  }
  // Disconnected before the picker is freed, so a further response cannot reach freed memory.
  g_signal_handlers_disconnect_by_data(dialog, data);
  auto done = std::move(pending->done);
  pending.reset();
  done(std::move(folder));
}

}  // namespace

void DialogService::pick_folder(FolderChosen done) {
  detail::run_or_post([done = std::move(done)]() mutable {
    auto pending = std::make_unique<PendingPicker>();
    pending->dialog =
        adopt(gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    pending->done = std::move(done);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(pending->dialog.get());
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_native_dialog_show(dialog);
  });
}

void pick_folder(AppHandle& app, FolderChosen done) { app.state<DialogService>().pick_folder(std::move(done)); }

}  // namespace desk
