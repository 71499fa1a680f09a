#pragma once
// A new view taking over a running terminal's output from the view before it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desk/channel.h"
#include "terminals/table.h"

namespace vorn {

// How long a terminal stays one row short before it gets the view's size back: long enough for a
// program to have read the short size, or it sees no change and draws nothing.
inline constexpr std::chrono::milliseconds kRedrawSettle{120};

struct Attached {
  std::string tail;  // Base64
  // The terminal was set one row short to make its program draw; `restore_size` undoes that.
  bool short_row = false;
};

// Makes `channel` the terminal's one consumer and answers the output it has kept, so that the view
// misses, repeats and reorders nothing; the old consumer gets nothing more. A live terminal is then
// made to draw its screen again at `rows` × `cols` (see `ask_redraw`). Nullopt for an unknown id.
std::optional<Attached> attach_session(Ptys& ptys, const std::string& id, desk::Channel channel, uint16_t cols,
                                       uint16_t rows);

// Full-screen programs draw their whole screen again when the size changes, and nothing when the
// window-size signal comes at an unchanged size (claude and codex alike). So a terminal of another
// size is set to the view's, and one already of that size is set one row short: true then.
bool ask_redraw(PtyMaster& master, uint16_t rows, uint16_t cols);

// Gives the terminal of `id` the view's size back after `ask_redraw` set it short, unless it has
// been replaced or resized since.
void restore_size(Ptys& ptys, const std::string& id, uint16_t cols, uint16_t rows);

}  // namespace vorn
