// Fails a test that ends with the process environment changed: the tests share one process when the
// binary runs on its own, and a HOME or PATH left behind changes what the tests after it see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  return vars;
}

class EnvironmentGuard final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { before_ = environment(); }
  void OnTestEnd(const testing::TestInfo&) override {
    auto after = environment();
    for (const auto& [name, value] : before_) {
      auto now = after.find(name);
      if (now == after.end())
        ADD_FAILURE() << "the test left " << name << " unset (it was \"" << value << "\")";
      else if (now->second != value)
        ADD_FAILURE() << "the test left " << name << " as \"" << now->second << "\" (it was \"" << value << "\")";
    }
    for (const auto& [name, value] : after)
      if (!before_.count(name)) ADD_FAILURE() << "the test left " << name << " set to \"" << value << "\"";
  }

  std::map<std::string, std::string> before_;
};

// gtest owns the listeners it is given.
const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<EnvironmentGuard>().release());
  return true;
}();

}  // namespace
