// One start of a desk application as far as the single instance goes, for the tests that start many at
// once. It waits for a byte on standard input (so that a test can release several together), then
// claims the instance's place. Handed over: it ends with 0 at once. The instance: it prints "instance",
// then one line "launch <first argument>" per later launch, until its standard input closes.
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "runtime/single_instance.h"

int main(int argc, char** argv) {
  char go;
  if (::read(0, &go, 1) != 1) return 4;
  desk::LaterLaunch launch;
  for (int i = 0; i < argc; ++i) launch.args.emplace_back(argv[i]);
  launch.cwd = "/";
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) launch.startup_id = id;
  auto claim = desk::claim_instance(desk::single_instance_places(DESK_TEST_IDENTIFIER), launch);
  switch (claim.outcome) {
    case desk::InstanceClaim::Outcome::HandedOver:
      return 0;
    case desk::InstanceClaim::Outcome::Claimed:
      break;
    default:
      std::fprintf(stderr, "%s\n", claim.why.c_str());
      return 2;
  }
  std::printf("instance\n");
  std::fflush(stdout);
  std::mutex out;
  {
    desk::Runtime runtime;
    auto server = desk::SingleInstanceServer::start(runtime, std::move(claim.slot), [&out](desk::LaterLaunch later) {
      std::lock_guard lock(out);
      std::printf("launch %s %s\n", later.args.size() > 1 ? later.args[1].c_str() : "-", later.startup_id.c_str());
      std::fflush(stdout);
    });
    if (!server) {
      std::fprintf(stderr, "%s\n", server.error().c_str());
      return 3;
    }
    while (::read(0, &go, 1) > 0) {
    }
  }
  return 0;
}
