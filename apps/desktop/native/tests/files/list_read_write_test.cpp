/*
 * Exercises list_dir, read_file and write_file on throwaway trees built with TempTree. Listings
 * put directories first, then sort by Unicode lower-cased name, keep ties in readdir order and
 * drop a fixed set of exact names. Paths resolve against the project root after its symlinks.
 * read_file caps how much it reads, marks binary by a zero byte in the first 8192 bytes, cuts
 * over-long lines, counts lines and picks a language from the name. write_file only replaces
 * existing regular files, and every error comes back as a string the tests match exactly.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/list.h"
#include "files/read.h"
#include "files/write.h"
#include "support/temp_tree.h"

namespace vorn {
namespace {

using testing::slurp;
using testing::TempTree;

// Reduces entries to their names so that whole listings compare in order as string vectors.
std::vector<std::string> names(const std::vector<TreeEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// Directories lead whatever their case, and Docs precedes src because d sorts before s once
// lower-cased. .env comes first among files because '.' sorts below every letter.
TEST(ListDir, DirectoriesFirstThenUnicodeLowerCasedNames) {
  TempTree t;
  for (auto d : {"src", "Docs", "build"}) t.dir(d);
  for (auto f : {"b.txt", "A.md", ".env", "\xC3\x89t\xC3\xA9.txt", "eu.txt", "Zeta", "zeta2"}) t.file(f, "x");
  auto listed = list_dir(t.str(), "");
  ASSERT_TRUE(listed) << listed.error();
  // É lower-cases to é (0xC3 0xA9), which sorts after every ASCII letter.
  EXPECT_EQ(names(listed.value()), (std::vector<std::string>{"Docs", "src", ".env", "A.md", "b.txt", "eu.txt", "Zeta",
                                                             "zeta2", "\xC3\x89t\xC3\xA9.txt"}));
}

// In each case the raw bytes would put the second name first, and only lower-casing moves it past
// the first. For example, Σ (CE A3) becomes σ (CF 83), which follows ς (CF 82).
TEST(ListDir, NamesOrderByTheDefaultLowerCaseMapping) {
  struct Case {
    std::vector<std::string> listed;  // in the expected order
  } cases[] = {
      {{"\xCF\x82z", "\xCE\xA3"}},          // ςz, then Σ: a lone Σ lower-cases to σ (0xCF 0x83)
      {{"\xE2\x85\xB0z", "\xE2\x85\xA1"}},  // ⅰz, then Ⅱ: Ⅱ lower-cases to ⅱ (U+2171)
      {{"\xE2\x93\x90z", "\xE2\x92\xB7"}},  // ⓐz, then Ⓑ: Ⓑ lower-cases to ⓑ (U+24D1)
      {{"\xCE\xB1\xCF\x82",
        "\xCE\x91\xCE\xA3"
        "a"}},  // ας, then ΑΣa: a final Σ is ς, one inside a word σ
  };
  for (const Case& c : cases) {
    TempTree t;
    for (const auto& name : c.listed) t.file(name, "x");
    auto listed = list_dir(t.str(), "");
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(names(listed.value()), c.listed) << c.listed.back();
  }
}

// The expected tie order is read from readdir itself, so the test holds whatever order the file
// system returns.
TEST(ListDir, NamesEqualWhenLowerCasedKeepTheDirectorysOrder) {
  TempTree t;
  for (auto f : {"README", "a", "readme", "\xC3\x89", "ReadMe", "\xC3\xA9"}) t.file(f, "x");
  // Ties keep the order readdir gives: "a", then the three readmes, then É and é.
  std::vector<std::string> readmes, accents;
  DIR* dir = opendir(t.str().c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n.starts_with("R") || n.starts_with("r")) readmes.push_back(n);
    if (n.starts_with("\xC3")) accents.push_back(n);
  }
  closedir(dir);
  std::vector<std::string> want = {"a"};
  want.insert(want.end(), readmes.begin(), readmes.end());
  want.insert(want.end(), accents.begin(), accents.end());
  auto listed = list_dir(t.str(), "");
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(names(listed.value()), want);
}

// Skipping matches exact, case-sensitive names, for files as well as directories. So the file
// build and the file node_modules go, while the directory Build, .GIT and distx stay.
TEST(ListDir, SkipsExactNamesOnly) {
  TempTree t;
  for (auto d : {".git", "dist", ".next", ".venv", "target", ".turbo", ".cache", "__pycache__", "Build", ".GIT"})
    t.dir(d);
  for (auto f : {"node_modules", "build", ".DS_Store", "distx"}) t.file(f);
  auto listed = list_dir(t.str(), "");
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(names(listed.value()), (std::vector<std::string>{".GIT", "Build", "distx"}));
}

// Entry paths are relative to the root after its links are resolved, so listing through root_link
// or src_link still reports src/main.rs. A link whose target leaves the root is refused.
TEST(ListDir, EntriesCarryPathsRelativeToTheRealRoot) {
  TempTree t;
  t.file("proj/src/main.rs", "fn main() {}\n");
  t.file("outside/x", "");
  t.link("proj/src_link", "src");
  t.link("proj/out_link", "../outside");
  t.link("root_link", "proj");

  auto top = list_dir(t / "proj", "");
  ASSERT_TRUE(top) << top.error();
  ASSERT_EQ(top.value().size(), 3u);
  // Links are listed as themselves, not followed: out_link is a non-directory whose size, 10, is
  // the length of its target text "../outside".
  const TreeEntry& link = top.value()[1];  // src is the only directory; links are not directories
  EXPECT_EQ(top.value()[0].name, "src");
  EXPECT_TRUE(top.value()[0].is_dir);
  EXPECT_EQ(link.name, "out_link");
  EXPECT_FALSE(link.is_dir);
  EXPECT_EQ(link.size, std::string("../outside").size());  // the link's own size

  auto via_root_link = list_dir(t / "root_link", "src");
  ASSERT_TRUE(via_root_link) << via_root_link.error();
  ASSERT_EQ(via_root_link.value().size(), 1u);
  // The size of 13 is the byte count of "fn main() {}\n".
  EXPECT_EQ(to_json(via_root_link.value()[0]).dump(),
            R"({"name":"main.rs","path":"src/main.rs","is_dir":false,"size":13})");

  auto through_link = list_dir(t / "proj", "src_link");
  ASSERT_TRUE(through_link);
  EXPECT_EQ(through_link.value()[0].path, "src/main.rs");

  auto out = list_dir(t / "proj", "out_link");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "path escapes the project root");
}

// Errors carry the system message with its errno, as in "os error 20", and a missing root gets the
// "bad project root" prefix. An empty directory is a success with no entries.
TEST(ListDir, Failures) {
  TempTree t;
  t.file("proj/a.txt", "a");
  auto on_file = list_dir(t / "proj", "a.txt");
  ASSERT_FALSE(on_file);
  EXPECT_EQ(on_file.error(), "Not a directory (os error 20)");
  auto missing = list_dir(t / "nope", "");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "bad project root: No such file or directory (os error 2)");
  auto empty = list_dir(t.dir("empty"), "");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty());
}

// A file of exactly kMaxReadBytes comes back whole and untruncated. A 3,000,000-byte file yields
// only its first kMaxReadBytes and is marked truncated. Invalid UTF-8 comes back with U+FFFD in
// its place and utf8 set to false.
TEST(ReadFile, SizeLimitAndBinaryProbe) {
  TempTree t;
  struct Case {
    std::string name;
    std::string content;
    std::string expected_text_or_error;
    bool truncated;
    bool utf8 = true;  // false: the text is not the file's bytes, so the editor must not save it
  };
  // In lines of 100 bytes, which no line cut shortens.
  auto lined = [](size_t size, char c) {
    std::string text(size, c);
    // i starts at 99, so each line is 99 bytes followed by its newline.
    for (size_t i = 99; i < size; i += 100) text[i] = '\n';
    return text;
  };
  std::string limit = lined(kMaxReadBytes, 'a');
  std::string big = lined(3'000'000, 'b');
  // Index 8191 is the last byte of the 8192-byte binary probe, and index 8192 is the first byte
  // past it, so that file reads as text.
  std::string zero_at_8191(10'000, 'c');
  zero_at_8191[8191] = '\0';
  std::string zero_at_8192(10'000, 'c');
  zero_at_8192[8192] = '\0';
  // A two-byte character cut by the limit ends the text with one replacement character.
  std::string cut = lined(kMaxReadBytes - 1, 'd');
  // The é straddles the limit: its lead byte is the last one read, so the text ends in one U+FFFD
  // and the tail is never read.
  cut += "\xC3\xA9tail";
  const std::vector<Case> cases = {
      {"empty", "", "", false},
      {"limit", limit, limit, false},
      {"big", big, big.substr(0, kMaxReadBytes), true},
      {"zero8191", zero_at_8191, "binary file", false},
      {"zero8192", zero_at_8192, zero_at_8192, false},
      {"short_zero", std::string("ab\0", 3), "binary file", false},
      {"cut", cut, lined(kMaxReadBytes - 1, 'd') + "\xEF\xBF\xBD", true},
      {"latin1", "caf\xE9 cr\xE8me", "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme", false, false},
      {"latin1_end", "caf\xE9", "caf\xEF\xBF\xBD", false, false},
      {"utf8", "caf\xC3\xA9 \xE6\x97\xA5", "caf\xC3\xA9 \xE6\x97\xA5", false},
      {"replacement_char", "\xEF\xBF\xBD", "\xEF\xBF\xBD", false},
  };
  for (const auto& c : cases) {
    t.file(c.name, c.content);
    auto got = read_file(t.str(), c.name);
    if (!got) {
      EXPECT_EQ(got.error(), c.expected_text_or_error) << c.name;
      continue;
    }
    // Compares with == inside EXPECT_TRUE so that a failure prints sizes instead of megabytes of
    // text.
    EXPECT_TRUE(got.value().text == c.expected_text_or_error) << c.name << ": " << got.value().text.size() << " bytes";
    EXPECT_EQ(got.value().truncated, c.truncated) << c.name;
    EXPECT_EQ(got.value().utf8, c.utf8) << c.name;
  }
}

// cut_long_lines trims in place every line longer than kMaxLineChars characters and returns how
// many lines it cut. A cut line keeps its \n but loses everything past the bound, a \r included.
// The wide case keeps 2 * kMaxLineChars bytes, which shows the bound counts characters, not bytes.
TEST(ReadFile, CutsLinesLongerThanTheBound) {
  const std::string longest(kMaxLineChars, 'a');
  const std::string e_acute = "\xC3\xA9";
  std::string wide;  // two bytes a character: cut by characters, never inside one
  for (size_t i = 0; i < kMaxLineChars + 5; ++i) wide += e_acute;
  struct Case {
    std::string text;
    std::string kept;
    uint64_t cut;
  } cases[] = {
      {longest, longest, 0},
      {longest + "b", longest, 1},
      {longest + "bc\nshort\n" + longest + "d", longest + "\nshort\n" + longest, 2},
      {"x\n" + longest + "zz\r\n\ny", "x\n" + longest + "\n\ny", 1},
      {wide + "\n", wide.substr(0, 2 * kMaxLineChars) + "\n", 1},
      {"", "", 0},
      {"\n\n", "\n\n", 0},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(cut_long_lines(text), c.cut) << c.kept.size();
    EXPECT_TRUE(text == c.kept) << c.kept.size() << " wanted, got " << text.size();
  }
  // A file of one 2 MiB line opens as one cut line; its size still says it was not read whole.
  TempTree t;
  t.file("one.min.js", std::string(kMaxReadBytes, 'v'));
  auto got = read_file(t.str(), "one.min.js");
  ASSERT_TRUE(got) << got.error();
  // truncated stays false because the whole file fit within kMaxReadBytes; only cut_lines records
  // the dropped text.
  EXPECT_EQ(got->text.size(), kMaxLineChars);
  EXPECT_EQ(got->lines, 1u);
  EXPECT_EQ(got->cut_lines, 1u);
  EXPECT_FALSE(got->truncated);
}

// Only \n ends a line. An unterminated last line still counts, a trailing \n adds no extra line,
// and a lone \r is no break, so "a\rb" is one line.
TEST(ReadFile, CountsLines) {
  TempTree t;
  const std::vector<std::pair<std::string, uint64_t>> cases = {{"", 0},           {"a\nb", 2}, {"a\nb\n", 2}, {"\n", 1},
                                                               {"a\r\nb\r\n", 2}, {"a\rb", 1}, {"\n\n\n", 3}};
  for (const auto& [content, lines] : cases) {
    t.file("f", content);
    auto got = read_file(t.str(), "f");
    ASSERT_TRUE(got);
    EXPECT_EQ(got.value().lines, lines) << "content: " << content;
  }
}

// Extension matching is case-sensitive, so lib.RS and notes.MD fall back to text, and
// archive.tar.gz is text too. "..rs" counts as rust, while ".gitignore" and "trailing." have no
// language.
TEST(ReadFile, LanguageFromTheResolvedName) {
  TempTree t;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Makefile", "text"},
      {".gitignore", "text"},
      {"notes.MD", "text"},
      {"archive.tar.gz", "text"},
      {"index.mjs", "javascript"},
      {"config.yml", "yaml"},
      {"README.markdown", "markdown"},
      {"main.rs", "rust"},
      {"lib.RS", "text"},
      {"a.cts", "typescript"},
      {"App.tsx", "tsx"},
      {"run.zsh", "shell"},
      {"page.html", "html"},
      {"trailing.", "text"},
      {"..rs", "rust"},
  };
  for (const auto& [name, language] : cases) {
    t.file(name, "x");
    auto got = read_file(t.str(), name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(got.value().language, language) << name;
  }
  // A link keeps its own path in the result but takes its language from its target's name, which
  // is why "script" reports rust.
  t.link("script", "main.rs");
  auto via_link = read_file(t.str(), "script");
  ASSERT_TRUE(via_link);
  EXPECT_EQ(to_json(via_link.value()).dump(),
            R"({"path":"script","text":"x","lines":1,"truncated":false,"language":"rust","utf8":true,"cut_lines":0})");
}

// Only regular files are read. A directory, including the root itself named by an empty path, a
// FIFO and a bound Unix socket are each refused with a fixed message.
TEST(ReadFile, RefusesFoldersAndSpecialFiles) {
  TempTree t;
  t.dir("sub");
  ASSERT_EQ(mkfifo((t / "pipe").c_str(), 0600), 0);
  auto sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = t / "sock";
  // sun_path is a fixed array, so the path must be shorter than it to leave room for the
  // terminating zero that the zeroed addr supplies.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  t.link("null_link", "/dev/null");

  const std::vector<std::pair<std::string, std::string>> cases = {{"sub", "that is a directory"},
                                                                  {"", "that is a directory"},
                                                                  {"pipe", "not a regular file"},
                                                                  {"sock", "not a regular file"},
                                                                  {"missing", "no such path: missing"}};
  for (const auto& [rel, error] : cases) {
    auto got = read_file(t.str(), rel);
    ASSERT_FALSE(got) << rel;
    EXPECT_EQ(got.error(), error) << rel;
  }
  close(sock);
  // /dev/null lies outside; a device inside a root of "/" is still refused.
  EXPECT_EQ(read_file(t.str(), "null_link").error(), "path escapes the project root");
  EXPECT_EQ(read_file("/", "dev/null").error(), "not a regular file");
}

// The project path may itself be a file; an empty relative path then reads it, and its language
// comes from its name.
TEST(ReadFile, ProjectPathNamingAFile) {
  TempTree t;
  auto got = read_file(t.file("notes.md", "hi\n"), "");
  ASSERT_TRUE(got);
  EXPECT_EQ(got.value().text, "hi\n");
  EXPECT_EQ(got.value().language, "markdown");
}

// Writes go through a symlink to its target and leave the link in place. Content is stored byte
// for byte with \r\n kept, and shorter content fully replaces longer. New names, directories,
// FIFOs and paths outside the root are refused, and no refusal creates a file.
TEST(WriteFile, ReplacesExistingFilesOnly) {
  TempTree t;
  t.file("proj/a.txt", "old content that is longer");
  t.file("proj/target.txt", "target");
  t.link("proj/alias", "target.txt");
  t.dir("proj/sub");
  ASSERT_EQ(mkfifo((t / "proj/pipe").c_str(), 0600), 0);
  const std::string root = t / "proj";

  ASSERT_TRUE(write_file(root, "a.txt", "new\r\nline"));
  EXPECT_EQ(slurp(t / "proj/a.txt"), "new\r\nline");
  ASSERT_TRUE(write_file(root, "alias", ""));
  EXPECT_EQ(slurp(t / "proj/target.txt"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(t / "proj/alias"));

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"new.txt", "no such path: new.txt"},
      {"sub", "that is a directory"},
      {"pipe", "not a regular file"},
      {"../outside.txt", "no such path: ../outside.txt"},
  };
  for (const auto& [rel, error] : refused) {
    auto got = write_file(root, rel, "x");
    ASSERT_FALSE(got) << rel;
    EXPECT_EQ(got.error(), error) << rel;
  }
  EXPECT_FALSE(std::filesystem::exists(t / "proj/new.txt"));
  EXPECT_FALSE(std::filesystem::exists(t / "outside.txt"));
}

}  // namespace
}  // namespace vorn
