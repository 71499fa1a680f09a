#pragma once
// The result of an operation that can fail with a text shown to the user unchanged.
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace vorn {

struct Error {
  std::string text;
};

// Null results (write_file, git_stage, ...) carry this.
struct Done {};

template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Asking for the wrong side is a programming error.
  T& value() {
    if (!ok()) std::abort();
    return std::get<0>(v_);
  }
  const T& value() const {
    if (!ok()) std::abort();
    return std::get<0>(v_);
  }
  const std::string& error() const {
    if (ok()) std::abort();
    return std::get<1>(v_).text;
  }

 private:
  std::variant<T, Error> v_;
};

}  // namespace vorn
