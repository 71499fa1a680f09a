/*
 * Terminal commands over the shared Ptys table: each reads its arguments through Args, rejects the
 * call if any of them failed, then acts on one session by id through with_session or the spawn,
 * attach and remove helpers. When a lookup by id yields nothing, the command answers "no such
 * pty", null, false or plain done, depending on the command. Attaching may also schedule a later
 * size restore on the main thread.
 */
#include "calls/terminals.h"

#include "calls/answer.h"
#include "calls/args.h"
#include "terminals/attach.h"
#include "terminals/spawn.h"
#include "terminals/table.h"

namespace vorn {

namespace {
// The error answered when no session has the given id.
constexpr const char* kNoSuchPty = "no such pty";
}

void pty_spawn_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  SpawnRequest request;
  request.id = args.string("id");
  request.cwd = args.string("cwd");
  request.program = args.string("program");
  request.args = args.strings("args");
  request.cols = args.u16("cols");
  request.rows = args.u16("rows");
  auto channel = args.channel("onEvent");
  // Every argument is read before this check, and the channel optional is dereferenced only after
  // it, so this order must hold.
  if (args.reject_if_failed()) return;
  answer(call, spawn_session(ptys, request, std::move(*channel)));
}

void pty_write_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  std::string data = args.string("data");
  if (args.reject_if_failed()) return;
  // Copying the shared_ptr keeps the input alive even if the session is removed meanwhile, and an
  // empty lookup becomes nullptr.
  std::shared_ptr<PtyInput> input =
      with_session(ptys, id, [](PtySession& session) { return session.input; }).value_or(nullptr);
  // Outside the table's lock; the write itself never waits on the program.
  if (!input) return answer(call, desk::Error{kNoSuchPty});
  answer(call, input->write(data));
}

void pty_resize_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  uint16_t cols = args.u16("cols");
  uint16_t rows = args.u16("rows");
  if (args.reject_if_failed()) return;
  // resized is empty only when the lookup failed; otherwise it holds the resize's own result,
  // which is answered as is.
  auto resized = with_session(ptys, id, [&](PtySession& session) { return session.master.resize(rows, cols); });
  if (!resized) return answer(call, desk::Error{kNoSuchPty});
  answer(call, *resized);
}

void pty_kill_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  // The call answers done whether or not the id existed.
  remove_session(ptys, id);
  answer(call, desk::Done{});
}

void pty_alive_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  // An unknown id answers false, the same as a session that is no longer live.
  answer(call, with_session(ptys, id, [](PtySession& session) { return session.live(); }).value_or(false));
}

void pty_tail_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  auto tail = with_session(ptys, id, [](PtySession& session) { return kept_tail(*session.buffer); });
  // Null for an unknown id; otherwise the kept tail of the session's buffer.
  answer(call, tail ? desk::Json(std::move(*tail)) : desk::Json(nullptr));
}

void pty_attach_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  uint16_t cols = args.u16("cols");
  uint16_t rows = args.u16("rows");
  auto channel = args.channel("onEvent");
  if (args.reject_if_failed()) return;
  std::optional<Attached> attached = attach_session(ptys, id, std::move(*channel), cols, rows);
  // The tail is answered first; a short row then schedules restore_size after kRedrawSettle, with
  // id, cols and rows copied into the task, since call and args are gone by then.
  answer(call, attached ? desk::Json(attached->tail) : desk::Json(nullptr));
  if (attached && attached->short_row) {
    app.run_on_main_after(kRedrawSettle, [&app, id, cols, rows] { restore_size(app.state<Ptys>(), id, cols, rows); });
  }
}

void pty_watch_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  bool watched = args.boolean("watched");
  if (args.reject_if_failed()) return;
  // The lookup's result is dropped, so an unknown id still answers done.
  with_session(ptys, id, [&](PtySession& session) { set_watched(*session.buffer, watched); });
  answer(call, desk::Done{});
}

void pty_running_call(desk::AppHandle& app, desk::Invoke& call) {
  desk::Json ids = desk::Json::array();
  // Takes no arguments and moves each id out of the returned list into the JSON array.
  for (std::string& id : live_session_ids(app.state<Ptys>())) ids.push_back(std::move(id));
  answer(call, ids);
}

}  // namespace vorn
