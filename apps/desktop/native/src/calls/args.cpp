/*
 * Every typed read goes through lookup, which returns early once an error is held, rejects a bytes
 * payload, and tells missing, null and present keys apart. Type and range failures go through
 * fail, which keeps only the first message, framed as "invalid args `key` for command `name`:
 * reason". reject_if_failed then hands that text to the page as the call's rejection, so a command
 * can read all its arguments before checking once.
 */
#include "calls/args.h"

#include <limits>

#include "calls/answer.h"
#include "text/json_reasons.h"

namespace vorn {

namespace {

std::string framed(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

// An integer in [0, max]; anything else fails with the reader's reason naming `kind`.
desk::Result<uint64_t> read_unsigned(const desk::Json& v, uint64_t max, std::string_view kind) {
  if (!v.is_number_integer()) return desk::Error{invalid_type(v, kind)};  // floats too: a fraction is no integer
  // Values built in code are signed even when positive; parsed ones are unsigned.
  bool negative = !v.is_number_unsigned() && v.get<int64_t>() < 0;
  // For u16, 65535 passes, while 65536 or -1 fails with invalid_value naming the kind.
  if (!negative && v.get<uint64_t>() <= max) return v.get<uint64_t>();
  return desk::Error{invalid_value(v, kind)};
}

}  // namespace

// out is cleared first, so callers see nullptr on every result other than Value.
Args::Presence Args::lookup(std::string_view key, bool optional, const desk::Json*& out) {
  out = nullptr;
  if (error_) return Presence::Failed;
  const desk::Payload& payload = call_.payload();
  if (payload.is_bytes()) {
    std::string reason = "command " + call_.command() + " expected a value for key " + std::string(key) +
                         " but the IPC call used a bytes payload";
    error_ = framed(key, call_.command(), reason);
    return Presence::Failed;
  }
  const desk::Json* found = payload.find(key);
  // For an optional key a null counts as absent; for a required key a null comes back as a value,
  // so the typed reader can report its type.
  if (!found || (optional && found->is_null())) {
    if (optional) return Presence::Absent;
    error_ = framed(key, call_.command(), "command " + call_.command() + " missing required key " + std::string(key));
    return Presence::Failed;
  }
  out = found;
  return Presence::Value;
}

void Args::fail(std::string_view key, std::string_view reason) {
  // Only the first failure is kept; later reasons are dropped.
  if (!error_) error_ = framed(key, call_.command(), reason);
}

const desk::Json* Args::required(std::string_view key, std::string_view expected) {
  const desk::Json* v = nullptr;
  if (lookup(key, false, v) != Presence::Value) return nullptr;
  // required rejects null itself, because lookup passes a null through for required keys.
  if (v->is_null()) {
    fail(key, invalid_type(*v, expected));
    return nullptr;
  }
  return v;
}

const desk::Json* Args::optional(std::string_view key) {
  const desk::Json* v = nullptr;
  return lookup(key, true, v) == Presence::Value ? v : nullptr;
}

std::string Args::string(std::string_view key) {
  const desk::Json* v = nullptr;
  if (lookup(key, false, v) != Presence::Value) return {};
  if (!v->is_string()) {
    fail(key, invalid_type(*v, "a string"));
    return {};
  }
  return v->get<std::string>();
}

std::optional<std::string> Args::optional_string(std::string_view key) {
  const desk::Json* v = optional(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    fail(key, invalid_type(*v, "a string"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::vector<std::string> Args::strings(std::string_view key) {
  const desk::Json* v = nullptr;
  if (lookup(key, false, v) != Presence::Value) return {};
  if (!v->is_array()) {
    fail(key, invalid_type(*v, "a sequence"));
    return {};
  }
  std::vector<std::string> out;
  // The first non-string element fails the whole list and returns an empty vector, not a partial
  // one.
  out.reserve(v->size());
  for (const desk::Json& element : *v) {
    if (!element.is_string()) {
      fail(key, invalid_type(element, "a string"));
      return {};
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

uint16_t Args::u16(std::string_view key) {
  const desk::Json* v = nullptr;
  if (lookup(key, false, v) != Presence::Value) return 0;
  // The range is checked against 65535 before narrowing, so the cast cannot wrap.
  auto n = read_unsigned(*v, std::numeric_limits<uint16_t>::max(), "u16");
  if (!n) {
    fail(key, n.error());
    return 0;
  }
  return static_cast<uint16_t>(*n);
}

std::optional<uint32_t> Args::optional_u32(std::string_view key) {
  const desk::Json* v = optional(key);
  if (!v) return std::nullopt;
  // An absent or null key yields nullopt; a present value must fit in 32 bits.
  auto n = read_unsigned(*v, std::numeric_limits<uint32_t>::max(), "u32");
  if (!n) {
    fail(key, n.error());
    return std::nullopt;
  }
  return static_cast<uint32_t>(*n);
}

bool Args::boolean(std::string_view key) {
  const desk::Json* v = nullptr;
  if (lookup(key, false, v) != Presence::Value) return false;
  if (!v->is_boolean()) {
    fail(key, invalid_type(*v, "a boolean"));
    return false;
  }
  return v->get<bool>();
}

std::optional<bool> Args::optional_bool(std::string_view key) {
  const desk::Json* v = optional(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    fail(key, invalid_type(*v, "a boolean"));
    return std::nullopt;
  }
  return v->get<bool>();
}

std::optional<desk::Channel> Args::channel(std::string_view key) {
  const desk::Json* v = nullptr;
  // The key is required, and the handle string is turned into a channel by the call itself.
  if (lookup(key, false, v) != Presence::Value) return std::nullopt;
  if (!v->is_string()) {
    fail(key, invalid_type(*v, "a string"));
    return std::nullopt;
  }
  auto made = call_.channel(*v);
  if (!made) {
    // Stored without framing; lookup already returned early if an error was held, so this is the
    // first one.
    error_ = made.error();
    return std::nullopt;
  }
  return std::move(*made);
}

bool Args::reject_if_failed() const {
  if (!error_) return false;
  // The stored text becomes the call's rejection exactly as the page receives it.
  answer(call_, desk::Error{*error_});
  return true;
}

}  // namespace vorn
