#pragma once
// A list of records as a JSON array, each element through its own to_json.
#include <vector>

#include "desk/json.h"

namespace vorn {

template <class T>
desk::Json to_json(const std::vector<T>& items) {
  desk::Json arr = desk::Json::array();
  for (const auto& item : items) arr.push_back(to_json(item));
  return arr;
}

}  // namespace vorn
