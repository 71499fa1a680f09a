#pragma once
// One running instance per identifier: a later launch hands its arguments and working directory to
// the running one over a Unix socket and ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desk/result.h"
#include "runtime/runtime.h"

namespace desk {

// $XDG_RUNTIME_DIR/<identifier>.sock, else /tmp/<identifier>-<uid>.sock.
std::string single_instance_socket_path(const std::string& identifier);

enum class HandOver { HandedOver, NoInstance };

// Tries to reach a running instance at `path`; fails with the reason when one may be there but
// could not be reached.
Result<HandOver> hand_over(const std::string& path, const std::vector<std::string>& args, const std::string& cwd);

using SecondLaunch = std::function<void(std::vector<std::string> args, std::string cwd)>;

// Listens at `path` on the runtime's I/O thread, where `on_launch` runs for each later launch.
// Removes the socket when destroyed.
class SingleInstanceServer {
 public:
  // Replaces a stale socket file.
  static Result<std::unique_ptr<SingleInstanceServer>> start(Runtime& runtime, std::string path,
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
