/*
 * Turns a JSON value into the words of the reader's error reasons and wraps them. For example,
 * invalid_type on 5 with expected "a string" gives "invalid type: integer `5`, expected a string".
 */
#include "text/json_reasons.h"

namespace vorn {

std::string describe_json(const desk::Json& value) {
  switch (value.type()) {
    case desk::Json::value_t::null:
      return "null";
    case desk::Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case desk::Json::value_t::number_integer:
    case desk::Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case desk::Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case desk::Json::value_t::string:
      // The replace handler turns invalid UTF-8 inside the string into U+FFFD instead of throwing;
      // -1 means no indentation.
      return "string " + value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    case desk::Json::value_t::array:
      return "sequence";
    case desk::Json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

std::string invalid_type(const desk::Json& found, std::string_view expected) {
  return "invalid type: " + describe_json(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const desk::Json& found, std::string_view expected) {
  return "invalid value: " + describe_json(found) + ", expected " + std::string(expected);
}

}  // namespace vorn
