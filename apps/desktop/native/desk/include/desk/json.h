#pragma once
#include <nlohmann/json.hpp>

namespace desk {
using Json = nlohmann::json;
}
