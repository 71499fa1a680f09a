#pragma once
// Reads a command's keyed arguments from the call's JSON object, in the order the command reads
// them. The first failure is kept as the full error text the page receives; every later read is
// skipped and returns an empty value, so a command reads all its arguments, then checks `ok()`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/channel.h"
#include "desk/invoke.h"
#include "desk/json.h"

namespace vorn {

class Args {
 public:
  explicit Args(const desk::Invoke& call) : call_(call) {}

  std::string string(std::string_view key);
  std::optional<std::string> optional_string(std::string_view key);
  std::vector<std::string> strings(std::string_view key);
  uint16_t u16(std::string_view key);
  std::optional<uint32_t> optional_u32(std::string_view key);
  bool boolean(std::string_view key);
  std::optional<bool> optional_bool(std::string_view key);
  // A channel handle made by the page's bridge; a string that is no handle fails with the
  // framework's own text, unframed.
  std::optional<desk::Channel> channel(std::string_view key);

  // For argument kinds of their own: the raw value of a required key (nullptr after a failure,
  // including a null value, which fails as "invalid type: null, expected {expected}"), or of an
  // optional key (nullptr when absent, null or after a failure).
  const desk::Json* required(std::string_view key, std::string_view expected);
  const desk::Json* optional(std::string_view key);
  // Records a conversion failure of `key` with the JSON reader's reason (see text/json_reasons.h).
  void fail(std::string_view key, std::string_view reason);

  bool ok() const { return !error_; }
  const std::string& error() const { return *error_; }
  // Rejects the call with the first failure; true when there was one.
  bool reject_if_failed() const;

 private:
  enum class Presence { Value, Absent, Failed };
  Presence lookup(std::string_view key, bool optional, const desk::Json*& out);

  const desk::Invoke& call_;
  std::optional<std::string> error_;
};

}  // namespace vorn
