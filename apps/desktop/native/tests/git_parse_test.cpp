/*
 * Tests the git output parsers against captured fixture files and hand-made edge strings, mostly
 * by comparing their JSON form, which fixes field order and where null appears. Status text is
 * read line by line in git's porcelain v2 form ("# branch.head", "# branch.ab", "1", "2", "?",
 * "u"). Log and branch output arrives as records cut at 0x1E with fields split at 0x1F;
 * each_record does the cutting and hands each piece to the parser. Worktree output is read as
 * blocks of lines that each start with a "worktree" line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs_temp_tree.h"
#include "git_parse.h"

namespace vorn {
namespace {

// VORN_TEST_DATA names the test data folder; each fixture is read whole with testing::slurp.
std::string fixture(const std::string& name) { return testing::slurp(std::string(VORN_TEST_DATA) + "/git/" + name); }

// Cut at 0x1E and parse each piece, as the log and branch commands do.
template <class Parse>
auto each_record(const std::string& text, Parse parse) {
  // The parser returns an optional-like value, and its value_type is the record type, so out holds
  // records and pieces the parser rejects are dropped.
  std::vector<typename std::invoke_result_t<Parse, std::string_view>::value_type> out;
  std::string_view rest = text;
  while (true) {
    // For the last piece find gives npos, and substr(0, npos) takes the rest, so text without a
    // trailing 0x1E still yields its final record; a trailing 0x1E yields one empty piece, which
    // is kept only if the parser accepts it.
    auto cut = rest.find('\x1e');
    if (auto entry = parse(rest.substr(0, cut))) out.push_back(*entry);
    if (cut == std::string_view::npos) break;
    // cut + 1 also skips the separator itself.
    rest.remove_prefix(cut + 1);
  }
  return out;
}

TEST(ParseStatus, CapturedChangesWithUpstream) {
  GitStatus s = parse_status(fixture("status_changes.txt"));
  EXPECT_EQ(to_json(s).dump(), R"({"branch":"main","upstream":"origin/main","ahead":2,"behind":1,"changes":[)"
                               R"({"path":"a.txt","status":"MM","staged":true,"unstaged":true},)"
                               R"({"path":"new.txt","status":"R.","staged":true,"unstaged":false},)"
                               R"({"path":"with space.txt","status":".M","staged":false,"unstaged":true},)"
                               R"({"path":"notes/todo.md","status":"??","staged":false,"unstaged":true}]})");
}

TEST(ParseStatus, CapturedDetachedAndConflict) {
  GitStatus detached = parse_status(fixture("status_detached.txt"));
  // A detached HEAD is named "(detached)", and with no upstream the counts are 0.
  EXPECT_EQ(to_json(detached).dump(), R"j({"branch":"(detached)","upstream":null,"ahead":0,"behind":0,"changes":[]})j");
  GitStatus conflict = parse_status(fixture("status_conflict.txt"));
  ASSERT_EQ(conflict.changes.size(), 1u);  // the unmerged entry is left out
  EXPECT_EQ(conflict.changes[0].path, "loose.txt");
}

TEST(ParseStatus, EdgeLines) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The ahead and behind fragment shared by the cases where both counts are 0.
  const std::string zero = R"("ahead":0,"behind":0)";
  // With no branch line the branch is "HEAD". "+3 -0" gives ahead 3. In "  -1\t+x\r\n" the "+x" is
  // not a number, so ahead is 0 while behind is 1, and the CR is dropped. A count too large for
  // the field, "+99999999999", also comes out 0. A branch name loses its trailing CR. Lines that
  // are too short, have an empty path or lack a rename tab are skipped, as is the "u" line. A bare
  // "?" gives an empty path, a one-letter status "M" is staged only, and the second separator
  // space is kept as part of the path.
  const std::vector<Case> cases = {
      {"", R"({"branch":"HEAD","upstream":null,)" + zero + R"(,"changes":[]})"},
      {"# branch.ab +3 -0\n", R"({"branch":"HEAD","upstream":null,"ahead":3,"behind":0,"changes":[]})"},
      {"# branch.ab  -1\t+x\r\n", R"({"branch":"HEAD","upstream":null,"ahead":0,"behind":1,"changes":[]})"},
      {"# branch.ab +99999999999 -2", R"({"branch":"HEAD","upstream":null,"ahead":0,"behind":2,"changes":[]})"},
      {"# branch.head feature/x\r\n", R"({"branch":"feature/x","upstream":null,)" + zero + R"(,"changes":[]})"},
      // too few fields, an empty path, a rename without a tab, a bare "?" line
      {"1 .M N... 100644 100644 100644 abc def\n1 .M N... 100644 100644 100644 abc def \n"
       "2 R. N... 1 1 1 a b R100 renamed\n? \nu UU N... 1 1 1 1 a b c f\n",
       R"({"branch":"HEAD","upstream":null,)" + zero +
           R"(,"changes":[{"path":"renamed","status":"R.","staged":true,"unstaged":false},)"
           R"({"path":"","status":"??","staged":false,"unstaged":true}]})"},
      {"1 M N... 1 1 1 a b  lead space.txt",
       R"({"branch":"HEAD","upstream":null,)" + zero +
           R"(,"changes":[{"path":" lead space.txt","status":"M","staged":true,"unstaged":false}]})"},
  };
  // Streaming the input text names the failing case.
  for (const auto& c : cases) EXPECT_EQ(to_json(parse_status(c.text)).dump(), c.expected) << c.text;
}

TEST(ParseLog, CapturedRecords) {
  auto all = each_record(fixture("log.txt"), parse_log_record);
  ASSERT_EQ(all.size(), 5u);
  // refs come from the decorations with the "HEAD -> " marker removed, and the timestamp is in
  // whole seconds.
  EXPECT_EQ(to_json(all[0]).dump(),
            R"({"sha":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","short":"aec88bc","subject":"Local two",)"
            R"("author":"Ann Example","timestamp":1709287200,"refs":["main","plain","feature/login"]})");
  EXPECT_EQ(all[1].refs, (std::vector<std::string>{"origin/main", "origin/HEAD"}));
  // A tag keeps its "tag: " prefix.
  EXPECT_EQ(all[2].refs, (std::vector<std::string>{"tag: v1.0"}));
  EXPECT_TRUE(all[3].refs.empty());
  auto detached = each_record(fixture("log_detached.txt"), parse_log_record);
  ASSERT_EQ(detached.size(), 3u);
  // In a detached log a bare "HEAD" decoration is kept as a ref.
  EXPECT_EQ(detached[0].refs, (std::vector<std::string>{"HEAD"}));
}

TEST(ParseLog, EdgePieces) {
  // Whitespace-only records give nothing. A record needs at least six fields (sha, short, subject,
  // author, time, decorations); the timestamp cases below show that more are accepted.
  EXPECT_FALSE(parse_log_record("\n"));
  EXPECT_FALSE(parse_log_record(" \t"));
  EXPECT_FALSE(
      parse_log_record("a\x1f"
                       "b\x1f"
                       "c\x1f"
                       "d\x1f"
                       "1"));  // five fields
  struct Case {
    std::string time;
    int64_t expected;
  };
  // Only an optional sign followed by decimal digits inside the int64 range is read. An empty
  // value, a lone sign, a leading space, a trailing letter, or one past INT64_MAX
  // ("9223372036854775808") all give 0, and the record itself is still accepted.
  const std::vector<Case> times = {{"1709287200", 1709287200},
                                   {"+5", 5},
                                   {"-7", -7},
                                   {"", 0},
                                   {"-", 0},
                                   {"12a", 0},
                                   {" 12", 0},
                                   {"9223372036854775807", INT64_MAX},
                                   {"9223372036854775808", 0},
                                   {"-9223372036854775808", INT64_MIN}};
  for (const auto& c : times) {
    // The leading newlines are dropped before the sha, the subject keeps its spaces, and an empty
    // decoration field plus a seventh field are accepted.
    auto e = parse_log_record(
        "\n\ns\x1fh\x1f subj \x1f"
        "a\x1f" +
        c.time +
        "\x1f\x1f"
        "extra");
    ASSERT_TRUE(e) << c.time;
    EXPECT_EQ(e->timestamp, c.expected) << c.time;
    EXPECT_EQ(e->sha, "s");
    EXPECT_EQ(e->subject, " subj ");
  }
}

TEST(SplitDecorations, Table) {
  // Decorations are split only at ", ", so "a,b" stays one ref. "HEAD -> " is removed as often as
  // it leads, so "HEAD -> HEAD -> x" gives x. An empty piece between commas is dropped, but a
  // piece that is empty only once the marker is gone is kept as "".
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"HEAD -> main, origin/main", {"main", "origin/main"}},
      {"HEAD", {"HEAD"}},
      {"HEAD -> HEAD -> x", {"x"}},
      {"tag: v1, , a", {"tag: v1", "a"}},
      {"HEAD -> ", {""}},
      {"a,b", {"a,b"}},
  };
  for (const auto& [text, refs] : cases) EXPECT_EQ(split_decorations(text), refs) << text;
}

TEST(ParseBranches, CapturedListSkipsRemoteHead) {
  // Four branches remain once the remote HEAD entry is dropped.
  auto all = each_record(fixture("branches.txt"), parse_branch_record);
  ASSERT_EQ(all.size(), 4u);
  // Order follows the fixture, and only main's record carries the current mark and an upstream.
  EXPECT_EQ(
      to_json(all).dump(),
      R"([{"name":"feature/login","current":false,"remote":true,"upstream":null,"subject":"Local two"},)"
      R"({"name":"main","current":true,"remote":false,"upstream":"origin/main","subject":"Local two"},)"
      R"({"name":"plain","current":false,"remote":false,"upstream":null,"subject":"Local two"},)"
      R"({"name":"origin/main","current":false,"remote":true,"upstream":null,"subject":"Commit from elsewhere"}])");
}

TEST(ParseBranches, EdgePieces) {
  // Three fields (the last one empty) are too few; the accepted case below has five.
  EXPECT_FALSE(parse_branch_record("a\x1f*\x1f"));
  EXPECT_FALSE(parse_branch_record("\n"));
  // The name's leading newline is dropped and the current marker " *\t" is read after trimming.
  auto e = parse_branch_record("\nrefs/heads/x\x1f *\t\x1f \x1fsub\x1fmore");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->current);
  EXPECT_FALSE(e->remote);      // contains "/" but begins with refs/heads
  EXPECT_EQ(e->upstream, " ");  // not trimmed
}

TEST(ParseWorktrees, CapturedMainLinkedAndDetached) {
  // The first block is the main worktree, a detached one has a null branch, and branch names lose
  // their refs/heads/ prefix.
  EXPECT_EQ(
      to_json(parse_worktrees(fixture("worktrees.txt"))).dump(),
      R"([{"path":"/tmp/vorn-git-fixtures/repo","branch":"main","head":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","is_main":true},)"
      R"({"path":"/tmp/vorn-git-fixtures/repo-detached","branch":null,"head":"7425e7f1ecaf1a01529ecd1a4c3b0cf95497360d","is_main":false},)"
      R"({"path":"/tmp/vorn-git-fixtures/repo-linked","branch":"plain","head":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","is_main":false}])");
}

TEST(ParseWorktrees, EdgeLines) {
  // HEAD and branch lines before any "worktree" line are ignored. A bare worktree has null head
  // and branch, and the first block is the main one. The CR after a path is dropped, "refs/heads/"
  // is removed more than once (refs/heads/refs/heads/y gives y), and an unknown "locked" line is
  // ignored.
  EXPECT_TRUE(parse_worktrees("").empty());
  EXPECT_EQ(to_json(parse_worktrees("HEAD abc\nbranch refs/heads/x\nworktree /bare\nbare\n"
                                    "worktree /w\r\nbranch refs/heads/refs/heads/y\nlocked\n"))
                .dump(),
            R"([{"path":"/bare","branch":null,"head":null,"is_main":true},)"
            R"({"path":"/w","branch":"y","head":null,"is_main":false}])");
}

}  // namespace
}  // namespace vorn
