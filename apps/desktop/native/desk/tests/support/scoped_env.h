#pragma once
// Environment variables a test changes, put back as they were when it ends, also when an assertion ends
// it early: the tests share one process when the test binary runs on its own.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desk_test {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

  // nullptr unsets the variable.
  void set(const std::string& name, const char* value) {
    remember(name);
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  void set(const std::string& name, const std::string& value) { set(name, value.c_str()); }
  void unset(const std::string& name) { set(name, nullptr); }

 private:
  void remember(const std::string& name) {
    for (const auto& [saved, _] : saved_)
      if (saved == name) return;
    const char* now = std::getenv(name.c_str());
    saved_.emplace_back(name, now ? std::optional<std::string>(now) : std::nullopt);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace desk_test
