#pragma once
// The JSON forms every record shares: an optional text is the text or null, and a list of records
// is an array, each element through its own to_json.
#include <optional>
#include <string>
#include <vector>

#include "desk/json.h"

namespace vorn {

inline desk::Json to_json(const std::optional<std::string>& text) {
  return text ? desk::Json(*text) : desk::Json(nullptr);
}

template <class T>
desk::Json to_json(const std::vector<T>& items) {
  desk::Json arr = desk::Json::array();
  for (const auto& item : items) arr.push_back(to_json(item));
  return arr;
}

}  // namespace vorn
