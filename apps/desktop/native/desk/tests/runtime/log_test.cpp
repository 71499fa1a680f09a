/*
 * Tests how a log filter text of comma-separated directives, each a bare level or a target=level
 * pair, decides whether a target logs at a level, and when a filter read from an environment
 * variable falls back to its default.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "desk/log.h"
#include "scoped_env.h"

namespace {

using spdlog::level::level_enum;
using L = spdlog::level::level_enum;

// One question put to a filter, and the answer expected: whether `level` is enabled for `target`.
struct Probe {
  const char* target;
  level_enum level;
  bool enabled;
};

// The longest matching target decides. Under "vorn=debug,vorn::pty=error", vorn::git inherits
// debug from vorn, while vorn::pty allows only error, so warn is off there. Spaces and empty
// entries are skipped, level names ignore case, and an empty text enables nothing.
TEST(LogFilter, DirectivesDecideByMostSpecificTarget) {
  struct Case {
    const char* text;
    std::vector<Probe> probes;
  } cases[] = {
      {"vorn=info",
       {{"vorn", L::info, true}, {"vorn::pty", L::warn, true}, {"vorn", L::debug, false}, {"desk", L::err, false}}},
      {"warn", {{"desk", L::warn, true}, {"vorn", L::info, false}, {"anything", L::err, true}}},
      {"info,desk=off", {{"vorn", L::info, true}, {"desk::bridge", L::err, false}}},
      {"vorn=debug,vorn::pty=error",
       {{"vorn::git", L::debug, true}, {"vorn::pty", L::warn, false}, {"vorn::pty", L::err, true}}},
      {" vorn = TRACE ,, ", {{"vorn", L::trace, true}, {"desk", L::critical, false}}},
      {"", {{"vorn", L::critical, false}, {"", L::critical, false}}},
  };
  for (const auto& c : cases) {
    auto filter = desk::parse_log_filter(c.text);
    ASSERT_TRUE(filter) << '"' << c.text << '"';
    for (const auto& p : c.probes)
      EXPECT_EQ(filter->enabled(p.target, p.level), p.enabled) << '"' << c.text << "\" " << p.target << " " << p.level;
  }
}

TEST(LogFilter, AnyBadDirectiveFailsTheWholeText) {
  for (const char* bad :
       {"loud", "vorn=loud", "vorn=", "=info", "vorn info", "vorn=info,bogus", "vorn[span]=info", "vorn=info=debug"})
    EXPECT_FALSE(desk::parse_log_filter(bad)) << bad;
}

// The default "vorn=info" is used when the variable is unset, when one directive is bad, and when
// the value is not UTF-8. An empty value is accepted and enables nothing.
TEST(LogFilter, EnvironmentFallsBackToTheDefaultOnlyWhenUnsetOrBad) {
  const char* name = "DESK_TEST_LOG_FILTER";
  struct Case {
    const char* value;  // null: unset
    bool vorn_info;
    bool desk_error;
  } cases[] = {
      {nullptr, true, false},           // unset: the default
      {"vorn=info,what", true, false},  // one bad directive: the default
      {"\xff\xfe", true, false},        // not UTF-8: the default
      {"", false, false},               // empty: nothing
      {"desk=error", false, true},      // a good value replaces the default
  };
  desk_test::ScopedEnv env;
  for (const auto& c : cases) {
    env.set(name, c.value);
    auto filter = desk::log_filter_from_env(name, "vorn=info");
    EXPECT_EQ(filter.enabled("vorn", L::info), c.vorn_info) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(filter.enabled("desk", L::err), c.desk_error) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
