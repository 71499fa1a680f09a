#pragma once
// The native folder picker, waited for off the main thread.
#include <functional>
#include <optional>
#include <string>

#include "desk/app.h"
#include "desk/dialog.h"
#include "desk/result.h"

namespace vorn {

inline constexpr std::string_view kClosedChannel = "the folder picker closed without an answer";

// Hands open a completion and blocks until it is called: the chosen folder as text, or nothing when
// cancelled. A completion dropped uncalled fails with kClosedChannel.
desk::Result<std::optional<std::string>> wait_for_folder(const std::function<void(desk::FolderChosen)>& open);

// The dialog facility's folder picker, with default settings. Must not run on the main thread.
desk::Result<std::optional<std::string>> pick_folder(desk::AppHandle& app);

}  // namespace vorn
