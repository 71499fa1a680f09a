#include "calls/terminals.h"

#include <thread>

#include "calls/answer.h"
#include "calls/args.h"
#include "terminals/attach.h"
#include "terminals/events.h"
#include "terminals/spawn.h"
#include "terminals/table.h"

namespace vorn {

namespace {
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
  if (args.reject_if_failed()) return;
  answer(call, spawn_session(ptys, request, std::move(*channel)));
}

void pty_write_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  std::string data = args.string("data");
  if (args.reject_if_failed()) return;
  std::shared_ptr<PtyInput> input;
  {
    std::lock_guard lock(ptys.mutex);
    auto it = ptys.sessions.find(id);
    if (it != ptys.sessions.end()) input = it->second.input;
  }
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
  desk::Result<desk::Done> resized = desk::Error{kNoSuchPty};
  {
    std::lock_guard lock(ptys.mutex);
    auto it = ptys.sessions.find(id);
    if (it != ptys.sessions.end()) resized = it->second.master.resize(rows, cols);
  }
  answer(call, resized);
}

void pty_kill_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  remove_session(ptys, id);
  answer(call, desk::Done{});
}

void pty_alive_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  bool alive = false;
  {
    std::lock_guard lock(ptys.mutex);
    auto it = ptys.sessions.find(id);
    alive = it != ptys.sessions.end() && it->second.live();
  }
  answer(call, alive);
}

void pty_tail_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  if (args.reject_if_failed()) return;
  desk::Json tail = nullptr;
  {
    std::lock_guard lock(ptys.mutex);
    auto it = ptys.sessions.find(id);
    if (it != ptys.sessions.end()) {
      std::lock_guard buffer_lock(it->second.buffer->mutex);
      tail = base64_encode(tail_of(it->second.buffer->history));
    }
  }
  answer(call, tail);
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
  answer(call, attached ? desk::Json(attached->tail) : desk::Json(nullptr));
  if (attached && attached->short_row) {
    app.spawn_task([&app, id, cols, rows] {
      std::this_thread::sleep_for(kRedrawSettle);
      app.run_on_main([&app, id, cols, rows] { restore_size(app.state<Ptys>(), id, cols, rows); });
    });
  }
}

void pty_watch_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  Args args(call);
  std::string id = args.string("id");
  bool watched = args.boolean("watched");
  if (args.reject_if_failed()) return;
  {
    std::lock_guard lock(ptys.mutex);
    auto it = ptys.sessions.find(id);
    if (it != ptys.sessions.end()) set_watched(*it->second.buffer, watched);
  }
  answer(call, desk::Done{});
}

void pty_running_call(desk::AppHandle& app, desk::Invoke& call) {
  Ptys& ptys = app.state<Ptys>();
  desk::Json ids = desk::Json::array();
  {
    std::lock_guard lock(ptys.mutex);
    for (const auto& [id, session] : ptys.sessions)
      if (session.live()) ids.push_back(id);
  }
  answer(call, ids);
}

}  // namespace vorn
