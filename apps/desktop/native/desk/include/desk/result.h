#pragma once
// The result of anything that can fail: a value, or an error text shown to the user unchanged.
// Shaped like std::expected<T, std::string> with std::unexpected<std::string> as Error, so that it can
// become one once the toolchain has it.
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace desk {

class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  const std::string& error() const& { return text_; }
  std::string&& error() && { return std::move(text_); }

 private:
  std::string text_;
};

// The value of a result that has nothing to return.
struct Done {};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error).error()) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // Asking for the side that is not there is a programming error.
  T& value() & { return std::get<0>(checked(true)); }
  const T& value() const& { return std::get<0>(checked(true)); }
  T&& value() && { return std::get<0>(std::move(checked(true))); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(checked(false)); }

 private:
  std::variant<T, std::string>& checked(bool ok) {
    if (has_value() != ok) std::abort();
    return v_;
  }
  const std::variant<T, std::string>& checked(bool ok) const {
    if (has_value() != ok) std::abort();
    return v_;
  }

  std::variant<T, std::string> v_;
};

}  // namespace desk
