#pragma once
// Drops escape sequences too long for any real use before they reach the emulator: a 4 MiB window
// title or DCS costs xterm.js several times what 4 MiB of text does and stalls its terminal.
#include <cstddef>
#include <span>
#include <vector>

namespace vorn {

inline constexpr std::size_t kLongestSequence = 64 * 1024;

// One terminal's output, chunk by chunk. A control sequence (CSI, OSC, DCS, SOS, PM, APC, in their
// 7-bit form or as UTF-8 C1 controls) passes whole once it ends within `limit` bytes; one that
// grows past the limit is dropped whole, up to and with its end. The bytes of a sequence not yet
// ended wait inside for the next chunk, as the emulator would wait for them too.
class SequenceCut {
 public:
  explicit SequenceCut(std::size_t limit = kLongestSequence) : limit_(limit) {}

  // The bytes of `chunk` to pass on now, in order. The span stays valid until the next call.
  std::span<const unsigned char> filter(std::span<const unsigned char> chunk);

 private:
  enum class State { Text, Escape, C1Lead, Csi, String, StringEscape, DropCsi, DropString, DropStringEscape };

  void feed(unsigned char byte);
  void begin(State state, bool osc);
  void pass_held();

  std::size_t limit_;
  State state_ = State::Text;
  bool osc_ = false;  // the string is an OSC, which BEL ends too
  std::vector<unsigned char> held_;
  std::vector<unsigned char> out_;
};

}  // namespace vorn
