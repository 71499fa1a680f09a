#pragma once
// The desktop's text selections: the clipboard (copy and paste) and the primary selection (what a
// mouse selection holds, pasted with the middle button). Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace desk {

enum class Selection { Clipboard, Primary };

void set_selection_text(Selection selection, const std::string& text);
// Calls `done` on the main thread with the selection's text, or nullopt when it holds no text.
void request_selection_text(Selection selection, std::function<void(std::optional<std::string>)> done);

}  // namespace desk
