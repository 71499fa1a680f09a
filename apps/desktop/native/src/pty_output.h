#pragma once
// A terminal's recent output, shared by its session and its reader thread.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "desk/channel.h"
#include "pty_system.h"

namespace vorn {

inline constexpr std::size_t kTailBytes = 12288;
inline constexpr std::size_t kReadBytes = 16384;

struct OutputBuffer {
  OutputBuffer() { bytes.reserve(kTailBytes); }
  std::mutex mutex;  // taken after the table's lock, never before
  std::vector<unsigned char> bytes;  // the last kTailBytes of output at most
  bool ended = false;                // the output has ended: the session is no longer live
};

// The body of a terminal's reader thread: forwards each read as one Data message, keeps the tail,
// records the end, then sends Exit once.
void pump_output(PtyReader reader, std::shared_ptr<OutputBuffer> buffer, desk::Channel channel);

}  // namespace vorn
