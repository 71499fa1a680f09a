#pragma once
// One running instance per identifier. The first start takes a lock held for its whole life and
// listens on a Unix socket beside it; a later launch finds the lock taken and hands its arguments,
// working directory and startup id to the running one over that socket, then ends.
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/app.h"
#include "desk/result.h"
#include "desk/unique_fd.h"
#include "runtime/runtime.h"

namespace desk {

// A place an instance may listen at: its socket, a lock file beside it (the socket's path and
// ".lock"), and for a fallback place the private folder (0700, ours) that holds both.
struct InstancePlace {
  std::string socket;
  std::string private_folder;  // empty: the socket's folder is used as it is
};

// In order: $XDG_RUNTIME_DIR/<identifier>.sock (else /tmp/<identifier>-<uid>.sock), then
// instance.sock in a private folder of this user's, used when the first place holds something that is
// not ours (another user's socket or lock, a folder).
std::vector<InstancePlace> single_instance_places(const std::string& identifier);

// The place this process holds as the running instance: the lock and the socket already listening,
// so later launches can connect from the first moment on.
struct InstanceSlot {
  std::string path;
  UniqueFd lock;
  UniqueFd listener;  // released to the server that serves it

  InstanceSlot() = default;
  InstanceSlot(std::string p, UniqueFd l, UniqueFd s)
      : path(std::move(p)), lock(std::move(l)), listener(std::move(s)) {}
  InstanceSlot(InstanceSlot&&) = default;
  InstanceSlot& operator=(InstanceSlot&&) = default;
  // A start that ends before serving its place (no display, say) takes its socket along.
  ~InstanceSlot() {
    if (listener.get() >= 0) ::unlink(path.c_str());
  }
};

struct InstanceClaim {
  enum class Outcome {
    Claimed,     // this process is the instance: `slot` holds its place
    HandedOver,  // a running instance took the launch
    Unanswered,  // a live instance holds the place but never took the launch: `why`
    NoPlace,     // no place is usable: `why`
  };
  Outcome outcome = Outcome::NoPlace;
  InstanceSlot slot;
  std::string why;
};

// Takes the first usable place, or hands `launch` to the instance that holds it. While a place's lock
// is held the launch waits for its holder to listen rather than move on, so two starts at once never
// both become instances.
InstanceClaim claim_instance(const std::vector<InstancePlace>& places, const LaterLaunch& launch);

enum class HandOver { HandedOver, NoInstance };

// Sends `launch` to an instance listening at `path` and waits for its answer.
Result<HandOver> hand_over(const std::string& path, const LaterLaunch& launch);

using SecondLaunch = std::function<void(LaterLaunch launch)>;

// Serves the slot's socket on the runtime's I/O thread, where `on_launch` runs for each later launch.
// Connections are read without blocking the listener, each within a short deadline. Removes the
// socket, then releases the lock, when destroyed.
class SingleInstanceServer {
 public:
  static Result<std::unique_ptr<SingleInstanceServer>> start(Runtime& runtime, InstanceSlot slot,
                                                             SecondLaunch on_launch);
  ~SingleInstanceServer();
  SingleInstanceServer(const SingleInstanceServer&) = delete;
  SingleInstanceServer& operator=(const SingleInstanceServer&) = delete;

  struct State;
  SingleInstanceServer(Runtime& runtime, std::shared_ptr<State> state) : runtime_(runtime), state_(std::move(state)) {}

 private:
  Runtime& runtime_;
  std::shared_ptr<State> state_;
};

}  // namespace desk
