/*
 * Checks two path helpers. expand_home rewrites a leading "~/" using the HOME variable. confine
 * resolves a path against a project root and returns either the real absolute path or an error
 * text. Each test runs a table of cases and compares results as text. The Confine fixture first
 * builds a temporary tree of files and symbolic links, and a random test checks confine against
 * std::filesystem::canonical. HomeGuard puts HOME back afterwards, so cases that set or unset it
 * do not affect later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/paths.h"
#include "support/temp_tree.h"

namespace vorn {
namespace {

using testing::TempTree;

// Captures HOME when constructed and restores it when destroyed, unsetting it if it was absent, so
// the table loop below can change HOME freely.
class HomeGuard {
 public:
  HomeGuard() {
    // getenv returns null only when HOME is unset, so saved_ stays empty only then. A HOME set to
    // the empty string is saved as "" and restored as such.
    if (const char* h = std::getenv("HOME")) saved_ = h;
  }
  ~HomeGuard() {
    if (saved_)
      setenv("HOME", saved_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_;
};

// Only a path that starts with exactly "~/" is rewritten. A bare "~", a "~name" form, a tilde in
// the middle and the empty path pass through unchanged. HOME is joined without trimming, so
// "/Users/ann/" with "~/x" gives a doubled slash, an empty HOME turns "~/proj" into "/proj", and
// an unset HOME leaves the path as it is.
TEST(ExpandHome, ReplacesOnlyALeadingTildeSlash) {
  HomeGuard guard;
  struct Case {
    const char* home;  // nullptr: unset
    std::string path;
    std::string expected;
  };
  // The last row puts a byte into HOME that never occurs in UTF-8. The expected output has that
  // byte replaced by a three-byte sequence, so expand_home returns converted text rather than the
  // raw bytes.
  const std::vector<Case> cases = {
      {"/Users/ann", "~/proj", "/Users/ann/proj"},
      {"/Users/ann", "~", "~"},
      {"/Users/ann", "~ann/proj", "~ann/proj"},
      {"/Users/ann", "/tmp/~/x", "/tmp/~/x"},
      {"/Users/ann", "~/", "/Users/ann/"},
      {"/Users/ann", "", ""},
      {"/Users/ann/", "~/x", "/Users/ann//x"},
      {nullptr, "~/proj", "~/proj"},
      {"", "~/proj", "/proj"},
      {"/home/\xff", "~/a", "/home/\xEF\xBF\xBD/a"},
  };
  for (const auto& c : cases) {
    // A nullptr home means unset, so each row fully decides HOME whatever the previous row left
    // behind.
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(expand_home(c.path), c.expected) << "HOME=" << (c.home ? c.home : "(unset)") << " path=" << c.path;
  }
}

// proj is the project; around it a sibling sharing its name as a prefix, an outside folder and links.
class Confine : public ::testing::Test {
 protected:
  // Link targets are relative and resolve from the link's own folder. For example, "../README.md"
  // placed in proj/src points to proj/README.md.
  void SetUp() override {
    t.file("proj/src/main.rs", "fn main() {}\n");
    t.file("proj/README.md", "# hi\n");
    t.link("proj/src/readme_link", "../README.md");
    t.link("proj/src_link", "src");
    // self points at proj itself, so "self/self/src" loops back without ever leaving the root.
    t.link("proj/self", ".");
    // fs_root has an absolute target, the filesystem root, which confine must treat as escaping.
    t.link("proj/fs_root", "/");
    t.link("proj/out_link", "../outside");
    t.link("proj/secret_link", "../outside/secret.txt");
    // chain_a leads through chain_b and src_link to src, three hops that stay inside. chain_out_a
    // below leads through chain_out_b to out_link and ends outside.
    t.link("proj/chain_a", "chain_b");
    t.link("proj/chain_b", "src_link");
    t.link("proj/chain_out_a", "chain_out_b");
    t.link("proj/chain_out_b", "out_link");
    // The target "missing" is never created, so this link dangles.
    t.link("proj/dangling", "missing");
    t.file("proj2/x.txt", "x");
    t.file("outside/secret.txt", "s");
    t.link("link_root", "proj");
    t.file("plain.txt", "p");
  }
  // "@" in a text stands for the temporary folder's absolute path.
  std::string at(std::string text) const {
    // Each pass searches from the start for the next '@' and puts t.str() in its place. For
    // example, "@/proj" with a temporary folder "/tmp/x" becomes "/tmp/x/proj".
    for (auto pos = text.find('@'); pos != std::string::npos; pos = text.find('@')) text.replace(pos, 1, t.str());
    return text;
  }
  TempTree t;
};

TEST_F(Confine, ResolvesOrRefusesEachCase) {
  struct Case {
    std::string root;
    std::string rel;
    std::string expected;  // a path, or an error text
  };
  // The "@/proj2" row must escape although its text begins with the root's text, so containment
  // cannot be a plain string-prefix test.
  const std::string escapes = "path escapes the project root";
  // The result is the real path after every link is followed, so "src_link/main.rs" gives
  // proj/src/main.rs. An absolute rel is accepted when it lies inside the root. A missing target
  // reports rel exactly as passed, even one holding a NUL. The root is resolved too, so a root
  // that is a link, a file or contains ".." works. An unresolvable root gives "bad project root:"
  // followed by the system's error text.
  const std::vector<Case> cases = {
      // inside
      {"@/proj", "", "@/proj"},
      {"@/proj", "src/main.rs", "@/proj/src/main.rs"},
      {"@/proj", "src//main.rs", "@/proj/src/main.rs"},
      {"@/proj", "./src/./main.rs", "@/proj/src/main.rs"},
      {"@/proj", "src/../README.md", "@/proj/README.md"},
      {"@/proj", "src/", "@/proj/src"},
      {"@/proj", "@/proj/README.md", "@/proj/README.md"},
      // links that stay inside, including to a file, to the root and chains
      {"@/proj", "src_link/main.rs", "@/proj/src/main.rs"},
      {"@/proj", "src/readme_link", "@/proj/README.md"},
      {"@/proj", "self", "@/proj"},
      {"@/proj", "self/self/src", "@/proj/src"},
      {"@/proj", "chain_a/main.rs", "@/proj/src/main.rs"},
      // leaving the root
      {"@/proj", "..", escapes},
      {"@/proj", "../proj2/x.txt", escapes},
      {"@/proj", "../outside", escapes},
      {"@/proj", "src/../../outside/secret.txt", escapes},
      {"@/proj", "out_link", escapes},
      {"@/proj", "out_link/secret.txt", escapes},
      {"@/proj", "secret_link", escapes},
      {"@/proj", "chain_out_a", escapes},
      {"@/proj", "fs_root", escapes},
      {"@/proj", "/etc/hosts", escapes},
      {"@/proj", "@/proj2", escapes},
      {"@/proj", "self/../outside", escapes},
      // missing targets keep rel as passed
      {"@/proj", "nope.txt", "no such path: nope.txt"},
      {"@/proj", "../sibling", "no such path: ../sibling"},
      {"@/proj", "/no/such/file", "no such path: /no/such/file"},
      {"@/proj", "dangling", "no such path: dangling"},
      {"@/proj", "README.md/x", "no such path: README.md/x"},
      {"@/proj", std::string("src\0x", 5), "no such path: " + std::string("src\0x", 5)},
      // the root itself
      {"@/link_root", "", "@/proj"},
      {"@/link_root", "src/main.rs", "@/proj/src/main.rs"},
      {"@/link_root/", "../outside", escapes},
      {"@/plain.txt", "", "@/plain.txt"},
      {"@/proj/../proj", "README.md", "@/proj/README.md"},
      {"/", "@/outside/secret.txt", "@/outside/secret.txt"},
      {"/", at("@/proj/src").substr(1), "@/proj/src"},
      {"@/missing", "", "bad project root: No such file or directory (os error 2)"},
      {"@/plain.txt/x", "", "bad project root: Not a directory (os error 20)"},
      {std::string("@/pr\0oj", 7), "", "bad project root: file name contained an unexpected NUL byte"},
  };
  for (const auto& c : cases) {
    // at() runs on both root and rel here. The rel built with substr(1) is therefore the temporary
    // path without its leading slash, which is relative to the root "/".
    auto got = confine(at(c.root), at(c.rel));
    // Success and failure are flattened into one string, so path rows and error rows are compared
    // the same way.
    std::string text = got ? got.value() : got.error();
    EXPECT_EQ(text, at(c.expected)) << "root=" << c.root << " rel=" << c.rel;
  }
}

// Random rel texts built from the names of the fixture: whatever confine admits lies inside the root,
// and whatever it refuses as escaping really resolves outside.
TEST_F(Confine, RandomRelNeverLeavesTheRoot) {
  // The pieces include "..", ".", an empty piece (which makes a doubled slash), a "~" that must
  // stay literal, links that leave the root, and names that exist only outside proj. Random joins
  // of them therefore give inside, escaping and missing results.
  const std::vector<std::string> parts = {"src",     "..",          ".",        "",         "README.md",
                                          "main.rs", "src_link",    "self",     "out_link", "secret_link",
                                          "chain_a", "chain_out_a", "fs_root",  "proj",     "proj2",
                                          "outside", "link_root",   "dangling", "x.txt",    "~"};
  const std::filesystem::path root = t.root() / "proj";
  // A fixed seed makes every run draw the same 4000 paths, so any failure can be reproduced.
  std::mt19937 rng(20240301);
  int admitted = 0, escaped = 0;
  for (int i = 0; i < 4000; ++i) {
    // One path in five is absolute and starts at the temporary folder, not at proj, so it stays
    // inside only if it passes through proj by name.
    std::string rel = rng() % 5 == 0 ? t.str() + "/" : "";
    int n = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < n; ++k) rel += (k ? "/" : "") + parts[rng() % parts.size()];
    auto got = confine(root.string(), rel);
    std::error_code ec;
    // This is the reference answer. canonical follows every link and sets ec when any part is
    // missing. An absolute rel is used as it is; any other rel is joined to root.
    auto real = std::filesystem::canonical(rel.starts_with('/') ? std::filesystem::path(rel) : root / rel, ec);
    if (got) {
      ++admitted;
      // For canonical paths, relative() from root begins with ".." when the path lies outside
      // root.
      auto inside = std::filesystem::relative(got.value(), root).string();
      EXPECT_FALSE(inside.starts_with("..")) << rel << " -> " << got.value();
      // Lying inside is not enough: confine must return the same real path that canonical finds.
      EXPECT_EQ(got.value(), real.string()) << rel;
    } else if (got.error() == "path escapes the project root") {
      ++escaped;
      // Refusing a path as escaping is only correct for a path that exists, so canonical must have
      // succeeded.
      ASSERT_FALSE(ec) << rel;
      EXPECT_TRUE(std::filesystem::relative(real, root).string().starts_with("..")) << rel << " -> " << real;
    } else {
      // Any other refusal must be the missing-path text with rel unchanged, and canonical must
      // fail on that rel too.
      EXPECT_EQ(got.error(), "no such path: " + rel);
      EXPECT_TRUE(ec) << rel << " exists as " << real;
    }
  }
  // The fuzz means something only if it hit both sides.
  EXPECT_GT(admitted, 100);
  // Both counts above 100 out of 4000 show that the pieces produce enough of each outcome.
  EXPECT_GT(escaped, 100);
}

}  // namespace
}  // namespace vorn
