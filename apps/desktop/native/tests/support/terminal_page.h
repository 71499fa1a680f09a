#pragma once
// A page's side of terminals driven without a web view: the pty_spawn arguments it sends, and what
// its channels receive.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desk/json.h"
#include "support/test_app.h"

namespace vorn::testing {

inline std::string channel_value(uint32_t channel) { return "__CHANNEL__:" + std::to_string(channel); }

// A pty_spawn as the page sends it; a shell in / at 80 × 24 on channel 1 unless a field says otherwise.
struct SpawnRequest {
  std::string id;
  std::string program = "/bin/sh";
  std::vector<std::string> args = {};
  std::string cwd = "/";
  uint32_t channel = 1;
  int cols = 80;
  int rows = 24;

  desk::Json json() const {
    return {{"id", id},
            {"cwd", cwd},
            {"program", program},
            {"args", args},
            {"cols", cols},
            {"rows", rows},
            {"onEvent", channel_value(channel)}};
  }
};

// The Data of channel messages, decoded and joined in order.
inline std::string output_of(const std::vector<std::string>& messages) {
  std::string out;
  for (const std::string& m : messages) {
    desk::Json j = desk::Json::parse(m);
    if (j["type"] == "Data") out += decode(j["b64"].get<std::string>());
  }
  return out;
}

// Calls made with one recorder for every channel, as one page makes them.
struct TerminalPage {
  TestApp& app;
  std::shared_ptr<ChannelRecorder> sink = std::make_shared<ChannelRecorder>();

  Answer spawn(const SpawnRequest& request) { return call(app, "pty_spawn", request.json(), sink); }
  Answer cmd(const std::string& name, const desk::Json& args) { return call(app, name, args, sink); }
  Answer write(const std::string& id, const std::string& data) {
    return cmd("pty_write", {{"id", id}, {"data", data}});
  }
  std::vector<std::string> messages(uint32_t channel = 1) { return sink->of(channel); }
  std::string output(uint32_t channel = 1) { return output_of(messages(channel)); }
  // False only when the needle never comes, which the limit guards as a hang.
  bool wait_output(const std::string& needle, uint32_t channel = 1) {
    return eventually([&] { return output(channel).find(needle) != std::string::npos; });
  }
};

}  // namespace vorn::testing
