/*
 * Turns the JSON `sessions` argument into TraySession records. read_tray_sessions walks the outer
 * array and passes each element to read_record, which accepts either an array of six values in
 * kFields order or an object keyed by those names. set_field checks the type of one value and
 * stores it by its index in kFields. The first element that fails ends the whole read with its
 * reason, and no partial list is returned.
 */
#include "tray/records.h"

#include <array>
#include <string_view>

#include "text/json_reasons.h"

namespace vorn {

namespace {

constexpr std::string_view kRecord = "struct TraySession";
// This order is the field order of the array form and the index set_field takes; index 5, `live`,
// is the only boolean.
constexpr std::array<std::string_view, 6> kFields = {"id", "goal", "project", "agent", "branch", "live"};

// Sets field i of the record from v; fails with the reason when v has the wrong type.
desk::Result<desk::Done> set_field(TraySession& s, size_t i, const desk::Json& v) {
  if (i == 5) {
    if (!v.is_boolean()) return desk::Error{invalid_type(v, "a boolean")};
    s.live = v.get<bool>();
    return desk::Done{};
  }
  if (!v.is_string()) return desk::Error{invalid_type(v, "a string")};
  // Indexes 0 to 4 match the first five names of kFields; callers pass i from 0 to 5 only.
  std::string* text[] = {&s.id, &s.goal, &s.project, &s.agent, &s.branch};
  *text[i] = v.get<std::string>();
  return desk::Done{};
}

desk::Result<TraySession> read_record(const desk::Json& v) {
  TraySession s;
  if (v.is_array()) {
    // For example, a 5-element array gives "invalid length 5, expected struct TraySession with 6
    // elements", and a 7-element one gives the "fewer elements" reason.
    if (v.size() < kFields.size())
      return desk::Error{"invalid length " + std::to_string(v.size()) + ", expected " + std::string(kRecord) +
                         " with 6 elements"};
    if (v.size() > kFields.size())
      return desk::Error{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
    for (size_t i = 0; i < kFields.size(); ++i)
      if (auto set = set_field(s, i, v[i]); !set) return desk::Error{set.error()};
    return s;
  }
  if (!v.is_object()) return desk::Error{invalid_type(v, kRecord)};
  std::array<bool, kFields.size()> seen{};
  // Keys not in kFields match no i and are skipped; a repeated key is refused instead of
  // overwriting the first value.
  for (const auto& [key, value] : v.items()) {
    for (size_t i = 0; i < kFields.size(); ++i) {
      if (key != kFields[i]) continue;
      if (seen[i]) return desk::Error{"duplicate field `" + key + "`"};
      seen[i] = true;
      if (auto set = set_field(s, i, value); !set) return desk::Error{set.error()};
    }
  }
  // Runs only after every key, so a wrong type found earlier is reported before a missing field.
  for (size_t i = 0; i < kFields.size(); ++i)
    if (!seen[i]) return desk::Error{"missing field `" + std::string(kFields[i]) + "`"};
  return s;
}

}  // namespace

desk::Result<std::vector<TraySession>> read_tray_sessions(const desk::Json& value) {
  if (!value.is_array()) return desk::Error{invalid_type(value, "a sequence")};
  std::vector<TraySession> out;
  out.reserve(value.size());
  for (const desk::Json& element : value) {
    auto record = read_record(element);
    // The first bad record ends the read, and the records already collected are dropped with
    // `out`.
    if (!record) return desk::Error{record.error()};
    out.push_back(std::move(*record));
  }
  return out;
}

}  // namespace vorn
