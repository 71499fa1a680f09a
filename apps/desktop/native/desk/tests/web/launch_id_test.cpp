// A later launch's startup notification as the window hands it to the desktop.
#include <gtest/gtest.h>

#include "web/launch_id.h"

namespace {

using desk::detail::launch_id_for;
using desk::detail::startup_id_time;

// On X the startup id is used even when a token is present. On Wayland the activation token wins,
// and the startup id is used only when the token is empty.
TEST(LaunchId, TheDisplaysOwnKindIsUsed) {
  struct Case {
    bool wayland;
    const char* startup_id;
    const char* token;
    const char* used;
  } cases[] = {
      {false, "launcher-1_TIME42", "token", "launcher-1_TIME42"},
      {false, "", "token", ""},  // an activation token means nothing to X
      {true, "launcher-1_TIME42", "token", "token"},
      {true, "launcher-1_TIME42", "", "launcher-1_TIME42"},
      {true, "", "", ""},
  };
  for (const auto& c : cases) {
    std::string id = c.startup_id, token = c.token;
    EXPECT_EQ(launch_id_for(c.wayland, id, token), c.used) << c.wayland << " " << c.startup_id << " " << c.token;
  }
}

// The time is the digits after the last "_TIME", as "a_TIME1_TIME77" giving 77 shows. No marker,
// no digits, trailing letters or a value over 32 bits all give GDK_CURRENT_TIME.
TEST(LaunchId, TheEventTimeComesFromTheEndOfTheStartupId) {
  struct Case {
    const char* id;
    std::uint32_t time;
  } cases[] = {
      {"gnome-shell-1234-host-vorn-3_TIME5129481", 5129481u},
      {"a_TIME1_TIME77", 77u},
      {"_TIME0", 0u},
      {"no time here", GDK_CURRENT_TIME},
      {"x_TIME", GDK_CURRENT_TIME},
      {"x_TIME12ab", GDK_CURRENT_TIME},
      {"x_TIME99999999999", GDK_CURRENT_TIME},  // beyond 32 bits
      {"", GDK_CURRENT_TIME},
  };
  for (const auto& c : cases) EXPECT_EQ(startup_id_time(c.id), c.time) << c.id;
}

}  // namespace
