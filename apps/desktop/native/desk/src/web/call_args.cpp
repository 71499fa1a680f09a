#include "web/call_args.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace desk::detail {

namespace {

// Four hex digits at text[at], or none.
std::optional<unsigned> hex4(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  if (ec != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return value;
}

// What the page's JSON.stringify can write that JSON text cannot carry: a lone UTF-16 surrogate,
// an escape in D800-DFFF without its partner.
std::string json_fault(std::string_view args) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != '\\') continue;
    if (args[i + 1] != 'u') {
      ++i;  // an escaped character, perhaps a backslash
      continue;
    }
    auto unit = hex4(args, i + 2);
    if (!unit) continue;
    bool paired = false;
    if (*unit >= 0xD800 && *unit <= 0xDBFF && args.substr(i + 6, 2) == "\\u") {
      auto next = hex4(args, i + 8);
      paired = next && (*next & 0xFC00) == 0xDC00;
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF && !paired) {
      return ": a string holds a lone UTF-16 surrogate (" + std::string(args.substr(i, 6)) + ")";
    }
    i += paired ? 11 : 5;
  }
  return "";
}

// Builds the value as the parser reads it. The ordered object type finds a key by walking its
// fields, so each open object keeps its own index of keys: a repeated key still overwrites the
// first one's value in place, as the library's own reader does, without a walk per key.
class Builder {
 public:
  using Number = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Number v) { return put(Json(v)); }
  bool number_unsigned(Unsigned v) { return put(Json(v)); }
  bool number_float(Float v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json(std::move(v))); }

  bool start_object(size_t) { return open(Json::object()); }
  bool start_array(size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Open& top = open_.back();
    if (open_.size() == 1) top_key_ = k;
    auto& fields = top.value->get_ref<Json::object_t&>();
    auto [at, fresh] = top.keys.try_emplace(k, fields.size());
    if (fresh) fields.emplace_back(std::move(k), Json());
    slot_ = &(fields.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
    return true;
  }

  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  const std::optional<std::string>& top_key() const { return top_key_; }

 private:
  struct Open {
    Json* value;
    std::unordered_map<std::string, size_t> keys;
  };

  // Where the next value goes: the root, the slot a key named, or the end of an open array.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json* top = open_.back().value;
    if (top->is_array()) {
      auto& items = top->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json empty) {
    if (open_.size() >= kMaxArgsDepth) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(Open{place(std::move(empty)), {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Open> open_;
  Json* slot_ = nullptr;
  bool too_deep_ = false;
  std::optional<std::string> top_key_;
};

std::string invalid_args(std::string_view command, const std::optional<std::string>& key, std::string_view reason) {
  std::string text = "invalid args ";
  if (key) text.append("`").append(*key).append("` ");
  text.append("for command `").append(command).append("`: ").append(reason);
  return text;
}

}  // namespace

Result<Json> parse_call_args(std::string_view command, std::string_view text) {
  if (text.size() > kMaxCallBytes) return Error{oversized_call(command, text.size())};
  Builder builder;
  bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  if (builder.too_deep()) {
    return Error{
        invalid_args(command, builder.top_key(), "nested deeper than " + std::to_string(kMaxArgsDepth) + " levels")};
  }
  if (!parsed) return Error{"the arguments of " + std::string(command) + " are not JSON" + json_fault(text)};
  return builder.take();
}

std::string oversized_call(std::string_view command, size_t bytes) {
  return invalid_args(
      command, std::nullopt,
      std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxCallBytes) + " a call may carry");
}

}  // namespace desk::detail
