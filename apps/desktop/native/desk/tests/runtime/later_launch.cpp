// A desk application that is only ever a later launch in the tests: build() hands its arguments and
// working directory to the running instance and ends the process with 0, before it needs a display.
#include <cstdio>

#include "desk/app.h"

int main() {
  desk::Context context;
  context.config.product_name = "LaterLaunch";
  context.config.identifier = DESK_TEST_IDENTIFIER;
  desk::Builder builder;
  builder.plugin_single_instance([](desk::AppHandle&, desk::LaterLaunch) {});
  auto app = builder.build(std::move(context));
  std::fprintf(stderr, "no running instance took the launch: %s\n", app ? "built" : app.error().c_str());
  return 3;
}
