/*
 * Copy and paste commands: each reads an optional primary flag that picks the primary selection
 * over the clipboard, which is the default.
 */
#include "calls/clipboard.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "desk/clipboard.h"

namespace vorn {

namespace {

desk::Selection selection_of(const std::optional<bool>& primary) {
  return primary.value_or(false) ? desk::Selection::Primary : desk::Selection::Clipboard;
}

}  // namespace

void clipboard_write_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  std::string text = args.string("text");
  auto primary = args.optional_bool("primary");
  if (args.reject_if_failed()) return;
  desk::set_selection_text(selection_of(primary), text);
  answer(call, desk::Done{});
}

void clipboard_read_call(desk::AppHandle&, desk::Invoke& call) {
  Args args(call);
  auto primary = args.optional_bool("primary");
  if (args.reject_if_failed()) return;
  // The read is asynchronous: the resolver is kept in the callback and answers later, with null
  // when no text came back.
  desk::request_selection_text(selection_of(primary), [resolver = call.resolver()](std::optional<std::string> text) {
    resolver.resolve(text ? desk::Json(*text) : desk::Json(nullptr));
  });
}

}  // namespace vorn
