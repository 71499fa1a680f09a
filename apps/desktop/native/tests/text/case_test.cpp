// Python's str.lower implements the Unicode default lower-case mapping: it is the reference here.
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/case.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Standard output of python3 running `script` with `args`; nothing when python3 cannot run.
std::optional<std::string> python(const char* script, const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv_strings = {"python3", "-c", script};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr, &status,
                          nullptr);
  std::optional<std::string> text;
  if (ran && g_spawn_check_wait_status(status, nullptr)) text = out ? out : "";
  g_free(out);
  return text;
}

// For every code point that Python's database knows: "L <hex> <hex of its lower-case>" where it
// changes, and "U <hex>" for each one it does not know (a newer table may map those).
constexpr const char kEveryCodePoint[] = R"(
import unicodedata
for cp in range(0x110000):
    if 0xD800 <= cp <= 0xDFFF:
        continue
    c = chr(cp)
    if unicodedata.category(c) == 'Cn':
        print('U %X' % cp)
    elif c.lower() != c:
        print('L %X %s' % (cp, c.lower().encode().hex()))
)";

TEST(UnicodeLower, EveryCodePointAsPythonLowerCasesIt) {
  auto table = python(kEveryCodePoint);
  if (!table) GTEST_SKIP() << "python3 is not available";
  std::map<char32_t, std::string> lowered;
  std::vector<bool> unknown(0x110000, false);
  std::istringstream lines(*table);
  std::string kind, cp, to;
  while (lines >> kind >> cp) {
    char32_t code = static_cast<char32_t>(std::stoul(cp, nullptr, 16));
    if (kind == "U") {
      unknown[code] = true;
    } else {
      lines >> to;
      lowered[code] = unhex(to);
    }
  }
  ASSERT_GT(lowered.size(), 1000u);  // the table was read

  int mismatches = 0;
  for (char32_t code = 0; code < 0x110000; ++code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || unknown[code]) continue;
    const std::string one = utf8(code);
    auto it = lowered.find(code);
    const std::string& want = it == lowered.end() ? one : it->second;
    std::string got = vorn::unicode_lower(one);
    if (got != want && ++mismatches <= 20)
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(code) << ": " << hex(got) << " want " << hex(want);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeLower, WholeNamesAsPythonLowerCasesThem) {
  // Names where a character's neighbours matter (the final sigma) or where a naive mapping is known to go wrong.
  const std::vector<std::string> names = {
      "\xCE\xA3",                     // Σ alone: σ
      "\xCE\x91\xCE\xA3",             // ΑΣ: the sigma ends a word, ς
      "\xCE\x91\xCE\xA3.txt",         // ΑΣ.txt: "." does not end it
      "\xCE\x91\xCE\xA3 b",           // ΑΣ b
      "\xCE\x91\xCE\xA3\xCE\x91",     // ΑΣΑ: inside a word, σ
      "x\xCE\xA3",                    // xΣ
      "\xC4\xB0stanbul",              // İ becomes i and a combining dot
      "\xE2\x85\xA0\xE2\x85\xAF",     // Ⅰ Ⅿ (U+2160, U+216F)
      "\xE2\x92\xB6\xE2\x93\x8F.md",  // Ⓐ Ⓩ (U+24B6, U+24CF)
      "\xC3\x89t\xC3\xA9 README",
      "\xF0\x90\x90\x80",  // 𐐀, outside the basic plane
  };
  std::vector<std::string> hexed;
  for (const auto& n : names) hexed.push_back(hex(n));
  auto out =
      python("import sys\nfor a in sys.argv[1:]: print(bytes.fromhex(a).decode().lower().encode().hex())", hexed);
  if (!out) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(*out);
  for (const auto& n : names) {
    std::string want;
    ASSERT_TRUE(std::getline(lines, want)) << n;
    EXPECT_EQ(hex(vorn::unicode_lower(n)), want) << n;
  }
}

}  // namespace
