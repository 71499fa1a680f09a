/*
 * Decodes UTF-8 one character at a time with utf8_at, and builds the other helpers on it.
 * lossy_utf8 and is_utf8 walk the bytes by its lengths, and white_space_at and trim_space test the
 * character it decodes. has_nul, after_prefix and os_error_text work on bytes alone.
 */
#include "text/text.h"

#include <cstdint>
#include <cstring>

namespace vorn {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
}  // namespace

Utf8Char utf8_at(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return {c, 1, true};
  constexpr Utf8Char kBad{U'\uFFFD', 1, false};
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  // The limits on the second byte rule out overlong forms (E0, F0), surrogates (ED) and values
  // past U+10FFFF (F4); C0, C1 and F5 upward fail at once.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    value = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    value = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return kBad;
  }
  for (size_t k = 1; k <= need; ++k) {
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    // A missing or out-of-range byte at k makes the first k bytes one bad character; e.g. E2 82 at
    // the end of s gives one U+FFFD of length 2.
    if (i + k >= s.size() || b(i + k) < l || b(i + k) > h) return {kBad.value, k, false};
    value = (value << 6) | (b(i + k) & 0x3F);
  }
  return {value, need + 1, true};
}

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
      // No byte of the eight has its high bit set, so all eight are ASCII.
      if ((word & 0x8080808080808080ull) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Char ch = utf8_at(bytes, i);
    i += ch.length;
    if (ch.valid) continue;
    // copied marks the first byte not yet in out: the valid bytes since it go in whole, then one
    // replacement for the ch.length bad bytes.
    out.append(bytes.substr(copied, i - ch.length - copied)).append(kReplacement);
    copied = i;
  }
  out.append(bytes.substr(copied));
  return out;
}

bool is_utf8(std::string_view bytes, bool cut_at_end) {
  for (size_t i = 0; i < bytes.size();) {
    Utf8Char c = utf8_at(bytes, i);
    // A read limit may cut the last character; the bytes before it are what counts.
    if (!c.valid) return cut_at_end && i + c.length == bytes.size() && bytes.size() - i < 4;
    i += c.length;
  }
  return true;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool has_nul(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    if (has_nul(text)) return true;
  return false;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

size_t white_space_at(std::string_view s) {
  if (s.empty()) return 0;
  Utf8Char ch = utf8_at(s, 0);
  return ch.valid && is_white_space(ch.value) ? ch.length : 0;
}

std::string_view trim_space(std::string_view text) {
  while (size_t n = white_space_at(text)) text.remove_prefix(n);
  while (!text.empty()) {
    // The last character starts at most three continuation bytes before the end.
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // Stops at the first last character that is not white space. U+00A0, as C2 A0, backs up one
    // byte and is removed whole.
    if (white_space_at(text.substr(start)) != text.size() - start) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

std::string os_error_text(int errnum) {
  char buf[256];
  // The GNU form returns the message pointer, which may be a static string rather than buf, so msg
  // is what gets read.
  const char* msg = strerror_r(errnum, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace vorn
