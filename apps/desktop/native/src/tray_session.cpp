/*
 * Reads the `sessions` JSON into TraySession records and reports failure as a plain string.
 * read_tray_sessions takes each array element through read_record, which accepts either a
 * six-value array in kFields order or an object keyed by those names. set_field checks and stores
 * one value by its index; an empty optional means the value was stored.
 */
#include "tray_session.h"

#include <array>
#include <optional>
#include <string_view>

#include "args.h"

namespace vorn {

namespace {

constexpr std::string_view kRecord = "struct TraySession";
constexpr std::array<std::string_view, 6> kFields = {"id", "goal", "project", "agent", "branch", "live"};

// Sets field i of the record from v; the reason when v has the wrong type.
std::optional<std::string> set_field(TraySession& s, size_t i, const desk::Json& v) {
  // Index 5 is `live`, the only boolean; indexes 0 to 4 are the strings below, in kFields order.
  if (i == 5) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    s.live = v.get<bool>();
    return std::nullopt;
  }
  if (!v.is_string()) return invalid_type(v, "a string");
  std::string* text[] = {&s.id, &s.goal, &s.project, &s.agent, &s.branch};
  *text[i] = v.get<std::string>();
  return std::nullopt;
}

std::variant<TraySession, std::string> read_record(const desk::Json& v) {
  TraySession s;
  if (v.is_array()) {
    // For example, 4 elements give "invalid length 4, expected struct TraySession with 6
    // elements".
    if (v.size() < kFields.size())
      return "invalid length " + std::to_string(v.size()) + ", expected " + std::string(kRecord) + " with 6 elements";
    if (v.size() > kFields.size())
      return "invalid length " + std::to_string(v.size()) + ", expected fewer elements in array";
    for (size_t i = 0; i < kFields.size(); ++i)
      if (auto why = set_field(s, i, v[i])) return *why;
    return s;
  }
  if (!v.is_object()) return invalid_type(v, kRecord);
  std::array<bool, kFields.size()> seen{};
  // Unknown keys match no name and are ignored; a repeated known key is refused.
  for (const auto& [key, value] : v.items()) {
    for (size_t i = 0; i < kFields.size(); ++i) {
      if (key != kFields[i]) continue;
      if (seen[i]) return "duplicate field `" + key + "`";
      seen[i] = true;
      if (auto why = set_field(s, i, value)) return *why;
    }
  }
  // Checked after every key, so a type error found earlier wins over a missing field.
  for (size_t i = 0; i < kFields.size(); ++i)
    if (!seen[i]) return "missing field `" + std::string(kFields[i]) + "`";
  return s;
}

}  // namespace

std::variant<std::vector<TraySession>, std::string> read_tray_sessions(const desk::Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<TraySession> out;
  out.reserve(value.size());
  for (const desk::Json& element : value) {
    auto record = read_record(element);
    // The first bad element ends the read with its reason; records already read are discarded.
    if (auto* why = std::get_if<std::string>(&record)) return *why;
    out.push_back(std::move(std::get<TraySession>(record)));
  }
  return out;
}

}  // namespace vorn
