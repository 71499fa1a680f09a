/*
 * Runs a byte-at-a-time state machine over a terminal's output so that no control sequence longer
 * than the limit reaches the emulator. filter copies plain text in runs and hands each ESC or C1
 * lead byte, and every byte after it until the machine is back in Text, to feed. feed collects a
 * sequence in held_ and moves it to out_ through pass_held once it ends, or clears it and switches
 * to a Drop state that swallows the rest. state_, osc_ and held_ persist between calls, so a
 * sequence may span chunks.
 */
#include "terminals/sequence_cut.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1a;
// A C1 control comes as this byte and then a second one, so an introducer may span two bytes and
// two chunks.
constexpr unsigned char kC1Lead = 0xc2;  // UTF-8 of U+0080..U+00BF

bool is_csi_final(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

}  // namespace

std::span<const unsigned char> SequenceCut::filter(std::span<const unsigned char> chunk) {
  // out_ is reused on every call, which is why the returned span dies at the next call.
  out_.clear();
  size_t i = 0;
  while (i < chunk.size()) {
    if (state_ == State::Text) {
      // Plain text goes through in runs.
      auto run_end = std::find_if(chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end(),
                                  [](unsigned char b) { return b == kEsc || b == kC1Lead; });
      size_t end = static_cast<size_t>(run_end - chunk.begin());
      out_.insert(out_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(i), run_end);
      i = end;
      if (i == chunk.size()) break;
    }
    feed(chunk[i++]);
  }
  return out_;
}

void SequenceCut::begin(State state, bool osc) {
  state_ = state;
  osc_ = osc;
}

void SequenceCut::pass_held() {
  out_.insert(out_.end(), held_.begin(), held_.end());
  held_.clear();
}

void SequenceCut::feed(unsigned char b) {
  switch (state_) {
    case State::Text:
      if (b != kEsc && b != kC1Lead) {
        out_.push_back(b);
        return;
      }
      // held_ starts over with this byte, and nothing is passed until the next byte shows whether
      // a sequence begins.
      held_.assign(1, b);
      state_ = b == kEsc ? State::Escape : State::C1Lead;
      return;
    case State::Escape:
      switch (b) {
        case '[':
          held_.push_back(b);
          return begin(State::Csi, false);
        case ']':
          held_.push_back(b);
          return begin(State::String, true);
        case 'P':
        case 'X':
        case '^':
        case '_':
          held_.push_back(b);
          return begin(State::String, false);
        // Any other byte, e.g. ESC 7, ends a two-byte escape that passes through unchanged.
        default:
          pass_held();
          state_ = State::Text;
          if (b == kEsc) return feed(b);  // ESC starts anew
          out_.push_back(b);
          return;
      }
    case State::C1Lead:
      switch (b) {
        case 0x9b:
          held_.push_back(b);
          return begin(State::Csi, false);
        case 0x9d:
          held_.push_back(b);
          return begin(State::String, true);
        case 0x90:
        case 0x98:
        case 0x9e:
        case 0x9f:
          held_.push_back(b);
          return begin(State::String, false);
        // A lead not followed by an introducer is the first byte of an ordinary character, so it
        // passes and b is fed again from Text.
        default:
          pass_held();
          state_ = State::Text;
          return feed(b);
      }
    case State::Csi:
      if (b == kEsc) {
        // The emulator drops an unfinished sequence at ESC and starts anew.
        pass_held();
        state_ = State::Text;
        return feed(b);
      }
      held_.push_back(b);
      if (is_csi_final(b) || b == kCan || b == kSub) {
        pass_held();
        state_ = State::Text;
      } else if (held_.size() > limit_) {
        held_.clear();
        state_ = State::DropCsi;
      }
      return;
    case State::StringEscape:
      if (b != '\\') {
        // ESC and anything but "\" leaves the string unfinished and begins a new sequence.
        held_.pop_back();
        pass_held();
        state_ = State::Text;
        feed(kEsc);
        return feed(b);
      }
      held_.push_back(b);
      pass_held();
      state_ = State::Text;
      return;
    case State::String:
      held_.push_back(b);
      // held_ holds at least the introducer and this byte, so the look-back at size - 2 checks
      // that 0x9c is the second byte of a C1 ST.
      if ((osc_ && b == kBel) || b == kCan || b == kSub || (b == 0x9c && held_[held_.size() - 2] == kC1Lead)) {
        pass_held();
        state_ = State::Text;
      } else if (b == kEsc) {
        state_ = State::StringEscape;
      } else if (held_.size() > limit_) {
        held_.clear();
        state_ = State::DropString;
      }
      return;
    case State::DropCsi:
      if (b == kEsc) {
        state_ = State::Text;
        return feed(b);
      }
      if (is_csi_final(b) || b == kCan || b == kSub) state_ = State::Text;
      return;
    case State::DropString: {
      // held_ holds at most a UTF-8 lead that may begin ST.
      const bool after_lead = !held_.empty();
      held_.clear();
      if (b == kEsc)
        state_ = State::DropStringEscape;
      else if ((osc_ && b == kBel) || b == kCan || b == kSub || (after_lead && b == 0x9c))
        state_ = State::Text;
      else if (b == kC1Lead)
        held_.assign(1, b);
      return;
    }
    case State::DropStringEscape:
      state_ = State::Text;
      if (b == '\\') return;
      feed(kEsc);
      return feed(b);
  }
}

}  // namespace vorn
