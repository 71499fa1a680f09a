/*
 * Hands a running terminal's output to a new view and makes its program draw again. attach_session
 * swaps the consumer through take_over_output, then, only for a live session, calls ask_redraw,
 * which forces a real size change; once kRedrawSettle has passed, the caller calls restore_size to
 * give the view's size back.
 */
#include "terminals/attach.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace vorn {

namespace {

std::optional<winsize> size_of(const PtyMaster& master) {
  winsize size{};
  if (::ioctl(master.fd(), TIOCGWINSZ, &size) != 0) return std::nullopt;
  return size;
}

// One row fewer, or one more when there is a single row, so the size always differs and never
// reaches zero: 24 gives 23, 1 gives 2.
uint16_t short_rows(uint16_t rows) { return rows > 1 ? rows - 1 : rows + 1; }

}  // namespace

std::optional<Attached> attach_session(Ptys& ptys, const std::string& id, desk::Channel channel, uint16_t cols,
                                       uint16_t rows) {
  return with_session(ptys, id, [&](PtySession& session) {
    Attached attached{take_over_output(*session.buffer, std::move(channel))};
    if (session.live()) attached.short_row = ask_redraw(session.master, rows, cols);
    return attached;
  });
}

bool ask_redraw(PtyMaster& master, uint16_t rows, uint16_t cols) {
  if (rows == 0 || cols == 0) return false;
  auto now = size_of(master);
  if (!now) return false;
  // A different size already makes the program redraw, so nothing is left short and false is
  // answered, even if this resize fails.
  if (now->ws_row != rows || now->ws_col != cols) {
    (void)master.resize(rows, cols);
    return false;
  }
  return master.resize(short_rows(rows), cols).has_value();
}

void restore_size(Ptys& ptys, const std::string& id, uint16_t cols, uint16_t rows) {
  with_session(ptys, id, [&](PtySession& session) {
    auto now = size_of(session.master);
    // Only a terminal still at exactly the short size is restored; any other size means it was
    // resized after ask_redraw.
    if (now && now->ws_row == short_rows(rows) && now->ws_col == cols) (void)session.master.resize(rows, cols);
  });
}

}  // namespace vorn
