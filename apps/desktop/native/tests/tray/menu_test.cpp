// The tray menu and its labels, built from session lists as the main window sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray/menu.h"

namespace {

using desk::MenuItem;
using vorn::TraySession;

// Every test session has the project "proj", the agent "Claude" and "main"; live items show the
// agent and stopped ones the project.
TraySession session(std::string id, bool live, std::string goal = "goal") {
  return TraySession{std::move(id), std::move(goal), "proj", "Claude", "main", live};
}

// Gives ids s0 to s(n-1), all with the same liveness and goal.
std::vector<TraySession> many(size_t n, bool live) {
  std::vector<TraySession> out;
  for (size_t i = 0; i < n; ++i) out.push_back(session("s" + std::to_string(i), live));
  return out;
}

// The menu as lines: "<id>|<text>|<enabled>|<accelerator key>", "---" for separators, submenus nested
// as "[<text>" ... "]".
void flatten(const std::vector<MenuItem>& items, std::vector<std::string>& out) {
  // Submenus recurse in place between their "[" and "]" lines, so a test can index into one flat
  // list.
  for (const MenuItem& m : items) {
    switch (m.kind) {
      case MenuItem::Kind::Separator:
        out.push_back("---");
        break;
      case MenuItem::Kind::Submenu:
        out.push_back("[" + m.text);
        flatten(m.items, out);
        out.push_back("]");
        break;
      case MenuItem::Kind::Item:
        // The accelerator part is added only when the item has one, with "Ctrl+" only when control
        // is set, as in "new|New session…|on|Ctrl+N".
        out.push_back(
            m.id + "|" + m.text + "|" + (m.enabled ? "on" : "off") +
            (m.accelerator ? "|" + std::string(m.accelerator->control ? "Ctrl+" : "") + m.accelerator->key : ""));
        break;
    }
  }
}

std::vector<std::string> lines(const std::vector<TraySession>& sessions) {
  std::vector<std::string> out;
  flatten(vorn::build_tray_menu(sessions).items, out);
  return out;
}

// Every menu ends with these. "Stop all agents" sits between them only when some session is live:
// the one-live test has it, and the twenty-five-stopped test does not.
const std::vector<std::string> kFooter = {"---", "new|New session…|on|Ctrl+N", "show|Open Vorn|on"};
const std::vector<std::string> kQuit = {"---", "quit|Quit Vorn|on|Ctrl+Q"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(BuildTrayMenu, EmptyList) {
  // With no sessions, the header and the "No sessions yet" note are both disabled.
  EXPECT_EQ(lines({}), join({{"header|No agents running|off", "---", "none|No sessions yet|off"}, kFooter, kQuit}));
  EXPECT_EQ(vorn::tray_tooltip({}), "Vorn — no agents running");
}

TEST(BuildTrayMenu, OneLiveSession) {
  EXPECT_EQ(lines({session("abc", true, "fix the build")}),
            join({{"header|1 agent running|off", "---", "open:abc|● fix the build  ·  Claude|on"},
                  kFooter,
                  {"stopall|Stop all agents|on"},
                  kQuit}));
  EXPECT_EQ(vorn::tray_tooltip({session("abc", true)}), "Vorn — 1 running");
}

// The header counts all ten, but only menu[2] to menu[9] are sessions (s0 to s7), and the
// separator at menu[10] proves that no ninth is shown.
TEST(BuildTrayMenu, TenLiveShowsEightAndCountsAll) {
  auto menu = lines(many(10, true));
  EXPECT_EQ(menu[0], "header|10 agents running|off");
  std::vector<std::string> items(menu.begin() + 2, menu.begin() + 10);
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], "open:s" + std::to_string(i) + "|● goal  ·  Claude|on");
  EXPECT_EQ(menu[10], "---") << "no ninth item";
  EXPECT_EQ(vorn::tray_tooltip(many(10, true)), "Vorn — 10 running");
}

// The submenu title counts all 25, but it holds only s0 to s19, at menu[3] to menu[22].
TEST(BuildTrayMenu, TwentyFiveStoppedInASubmenuOfTwenty) {
  auto menu = lines(many(25, false));
  EXPECT_EQ(menu[0], "header|No agents running|off");
  EXPECT_EQ(menu[2], "[Not running (25)");
  EXPECT_EQ(menu[3], "open:s0|goal  ·  proj|on");
  EXPECT_EQ(menu[22], "open:s19|goal  ·  proj|on");
  EXPECT_EQ(menu[23], "]");
  EXPECT_EQ(std::vector<std::string>(menu.begin() + 24, menu.end()), join({kFooter, kQuit}))
      << "no empty note, no stop all";
}

// Live sessions come first and stopped ones go into the submenu, each group keeping input order.
// Both "b" entries appear, because ids are not merged.
TEST(BuildTrayMenu, MixedListKeepsOrderAndSplitsByLiveness) {
  auto menu = lines({session("a", false), session("b", true), session("c", false), session("b", true)});
  EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.begin() + 8),
            (std::vector<std::string>{"header|2 agents running|off", "---", "open:b|● goal  ·  Claude|on",
                                      "open:b|● goal  ·  Claude|on", "[Not running (2)", "open:a|goal  ·  proj|on",
                                      "open:c|goal  ·  proj|on", "]"}))
      << "duplicate ids give two items";
}

TEST(BuildTrayMenu, EmptyGoalAndEmptyId) {
  auto menu = lines({session("", true, "")});
  // An empty goal still keeps the bullet, its space and the "  ·  " separator, and an empty id
  // gives the item id "open:".
  EXPECT_EQ(menu[2], "open:|●   ·  Claude|on");
}

// Labels are trimmed, newlines become spaces, and the result is capped at 34 characters: 35 'b's
// become 33 and "…", which is 34 characters. Tab and carriage return inside are kept.
TEST(MenuLabel, TrimsJoinsLinesAndCuts) {
  std::string s34(34, 'a'), s35(35, 'b');
  struct Case {
    std::string in, out;
  } cases[] = {
      {s34, s34},
      {s35, std::string(33, 'b') + "…"},
      {"  \n\tfix it \n ", "fix it"},
      {"one\ntwo", "one two"},
      {"tab\there\rcr", "tab\there\rcr"},
      {"\u3000wide\u00a0space\u2003", "wide\u00a0space"},  // Unicode blanks trimmed only at the ends
      {"", ""},
      {std::string(40, 'x') + "\n", std::string(33, 'x') + "…"},
      // counted in characters, and the cut never splits one
      {"é" + std::string(33, 'e'), "é" + std::string(33, 'e')},
      {std::string(32, 'e') + "ééé", std::string(32, 'e') + "é…"},
      {std::string(33, 'e') + "😀😀", std::string(33, 'e') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(vorn::menu_label(c.in), c.out) << c.in;
}

}  // namespace
