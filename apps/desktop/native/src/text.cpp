#include "text.h"

#include <cstdint>
#include <cstring>

namespace vorn {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at s[i], or 0 when invalid. Follows the maximal-subpart rule:
// on failure the caller replaces only the bytes that could have started a valid sequence.
size_t valid_sequence(std::string_view s, size_t i, size_t& bad_len) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  bad_len = 1;
  if (c < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad_len = k;
      return 0;
    }
    unsigned char d = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      bad_len = k;
      return 0;
    }
  }
  return need + 1;
}
}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  // Valid runs are copied whole and ASCII is skipped a word at a time: file texts and git output
  // of megabytes pass through here.
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0, copied = 0;
  while (i < bytes.size()) {
    uint64_t word;
    if (i + sizeof word <= bytes.size()) {
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t bad = 1;
    size_t n = valid_sequence(bytes, i, bad);
    if (n) {
      i += n;
      continue;
    }
    out.append(bytes.substr(copied, i - copied)).append(kReplacement);
    i += bad;
    copied = i;
  }
  out.append(bytes.substr(copied));
  return out;
}

std::string os_error_text(int errnum) {
  char buf[256];
  const char* msg = strerror_r(errnum, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace vorn
