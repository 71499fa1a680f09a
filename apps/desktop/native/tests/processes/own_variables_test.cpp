// What of this program's own environment its children must not get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes/own_variables.h"

namespace {

// Each of the first eight variables is removed whatever its value, while names that share only
// part of a removed one, such as VORNX or MY_VORN_, stay.
TEST(OwnVariables, RemovedWhateverTheirValueOthersKept) {
  std::vector<std::string> entries = {
      "VORN_AUTOMATION=1",
      "VORN_LOG=vorn=debug",
      "DESK_COMPOSITING=off",
      "WEBKIT_INSPECTOR_SERVER=127.0.0.1:2999",
      "WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:3000",
      "JSC_forceRAMSize=268435456",
      "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/v.desktop",
      "GIO_LAUNCHED_DESKTOP_FILE_PID=42",
      "HOME=/h",
      "PATH=/usr/bin",
      "VORNX=kept",
      "MY_VORN_=kept",
      "WEBKIT_DISABLE_COMPOSITING_MODE=1",
      "GTK_THEME=Adwaita:dark",
  };
  std::vector<char*> array;
  for (std::string& e : entries) array.push_back(e.data());
  array.push_back(nullptr);
  vorn::Environment env(array.data());
  vorn::remove_own_variables(env);
  // The kept entries keep their inherited order.
  EXPECT_EQ(env.entries(), (std::vector<std::string>{"HOME=/h", "PATH=/usr/bin", "VORNX=kept", "MY_VORN_=kept",
                                                     "WEBKIT_DISABLE_COMPOSITING_MODE=1", "GTK_THEME=Adwaita:dark"}));
}

}  // namespace
