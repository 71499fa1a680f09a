// The environment builder that terminals, git and the probes edit their children's environments with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes/environment.h"

namespace {

using vorn::Environment;

// Lays the strings out as a nul-terminated char* array in the same form as environ, builds an
// Environment from it, applies the edit and moves the entries out.
std::vector<std::string> built(std::vector<std::string> entries, void (*edit)(Environment&)) {
  std::vector<char*> array;
  for (std::string& entry : entries) array.push_back(entry.data());
  array.push_back(nullptr);
  Environment env(array.data());
  edit(env);
  return std::move(env).entries();
}

TEST(Environment, EditsByWholeName) {
  struct Case {
    const char* what;
    std::vector<std::string> inherited;
    void (*edit)(Environment&);
    std::vector<std::string> want;
  } cases[] = {
      {"a copy, without entries that name no variable",
       {"A=1", "junk", "B=", "=x"},
       [](Environment&) {},
       {"A=1", "B=", "=x"}},
      {"set replaces the first in place",
       {"A=1", "PATH=/a", "B=2", "PATH=/b"},
       [](Environment& e) { e.set("PATH", "/c"); },
       {"A=1", "PATH=/c", "B=2", "PATH=/b"}},
      {"set appends a new one", {"A=1"}, [](Environment& e) { e.set("B", "x=y"); }, {"A=1", "B=x=y"}},
      {"unset removes every one, and only that name",
       {"PATH=/a", "PATHS=1", "XPATH=2", "PATH=/b"},
       [](Environment& e) { e.unset("PATH"); },
       {"PATHS=1", "XPATH=2"}},
      {"unset then set puts it last",
       {"PATH=/a", "A=1"},
       [](Environment& e) {
         e.unset("PATH");
         e.set("PATH", "/b");
       },
       {"A=1", "PATH=/b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(built(c.inherited, c.edit), c.want) << c.what;
}

TEST(Environment, GetsTheFirstValue) {
  std::string a = "PATHS=no", b = "PATH=", c = "PATH=/b";
  char* entries[] = {a.data(), b.data(), c.data(), nullptr};
  Environment env(entries);
  // get returns the first match, so an empty value is "" rather than nullopt; names must match in
  // full, so "PAT" finds nothing. A null array gives no entries.
  EXPECT_EQ(env.get("PATH"), "");
  EXPECT_EQ(env.get("PATHS"), "no");
  EXPECT_EQ(env.get("PAT"), std::nullopt);
  EXPECT_EQ(Environment(nullptr).entries(), std::vector<std::string>{});
}

}  // namespace
