#pragma once
// The native dialog facility: registered with Builder::plugin_dialog, which places a DialogService in
// the managed state.
#include <functional>
#include <optional>
#include <string>

namespace desk {

class AppHandle;

using FolderChosen = std::function<void(std::optional<std::string> folder)>;

class DialogService {
 public:
  // Safe from any thread. Shows a folder picker from the main thread and calls `done` once, on the main
  // thread, with the chosen folder or nothing when cancelled. Several pickers may be pending. If the
  // request cannot reach the main thread, `done` is dropped uncalled.
  void pick_folder(FolderChosen done);
};

// app.state<DialogService>().pick_folder(done).
void pick_folder(AppHandle& app, FolderChosen done);

}  // namespace desk
