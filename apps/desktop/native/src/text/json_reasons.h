#pragma once
// The JSON reader's reasons for a value it cannot read as the expected kind, word for word as the page
// gets them from every reader of arguments and records.
#include <string>
#include <string_view>

#include "desk/json.h"

namespace vorn {

// The JSON reader's words for a value, e.g. `string "x"`, `integer `5``, `floating point `5.5``.
std::string describe_json(const desk::Json& value);
// "invalid type: {found}, expected {expected}"
std::string invalid_type(const desk::Json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value(const desk::Json& found, std::string_view expected);

}  // namespace vorn
