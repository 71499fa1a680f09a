#pragma once
#include <nlohmann/json.hpp>

namespace desk {
// Ordered, so records keep their fields in the order they were written.
using Json = nlohmann::ordered_json;
}  // namespace desk
