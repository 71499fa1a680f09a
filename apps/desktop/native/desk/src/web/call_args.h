#pragma once
// The JSON text of a call's arguments made into a value: bounded in size and depth before any other
// code walks it, and read in time linear in its length.
#include <cstddef>
#include <string_view>

#include "desk/json.h"
#include "desk/result.h"

namespace desk::detail {

// Deeper values are refused: copying, printing or freeing them recurses once per level.
inline constexpr size_t kMaxArgsDepth = 256;
// More than any page sends in earnest (a 2 MiB file escaped for JSON is at most 12 MiB).
inline constexpr size_t kMaxCallBytes = size_t{64} << 20;

// The arguments of `command`, or the text the page's promise rejects with.
Result<Json> parse_call_args(std::string_view command, std::string_view text);

// The refusal of a call whose payload is longer than kMaxCallBytes.
std::string oversized_call(std::string_view command, size_t bytes);

}  // namespace desk::detail
