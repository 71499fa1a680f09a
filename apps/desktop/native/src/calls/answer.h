#pragma once
// The one way a command call is answered: a value as its JSON, or a result's error text unchanged.
// The framework encodes both with one policy: invalid UTF-8 in a string becomes U+FFFD instead of
// failing the encoding.
#include <optional>
#include <string>

#include "desk/invoke.h"
#include "desk/json.h"
#include "desk/result.h"
#include "text/json.h"

namespace vorn {

inline desk::Json to_json(const desk::Json& value) { return value; }
inline desk::Json to_json(const std::string& text) { return text; }
inline desk::Json to_json(desk::Done) { return nullptr; }

template <class T>
void answer(const desk::Invoke& call, const T& value) {
  call.resolver().resolve(to_json(value));
}

inline void answer(const desk::Invoke& call, const desk::Error& error) { call.resolver().reject(error.error()); }

template <class T>
void answer(const desk::Invoke& call, const desk::Result<T>& result) {
  if (!result) return answer(call, desk::Error{result.error()});
  answer(call, *result);
}

}  // namespace vorn
