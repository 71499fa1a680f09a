#pragma once
// Answers a command call with an operation's outcome: its result as JSON, or its error text unchanged.
#include <optional>
#include <string>
#include <type_traits>

#include "args.h"
#include "desk/invoke.h"
#include "desk/json.h"
#include "outcome.h"
#include "record_list.h"

namespace vorn {

inline desk::Json to_json(const std::string& text) { return text; }
inline desk::Json to_json(const std::optional<std::string>& text) { return text ? desk::Json(*text) : desk::Json(nullptr); }
inline desk::Json to_json(Done) { return nullptr; }

template <class T>
void answer(const desk::Invoke& call, const Outcome<T>& outcome) {
  if (!outcome) {
    call.resolver().reject(outcome.error());
    return;
  }
  reply(call, to_json(outcome.value()));
}

}  // namespace vorn
