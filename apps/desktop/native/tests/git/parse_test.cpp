/*
 * Checks the parsers that turn git command output into structures: status, log records, ref
 * decorations, branch records, worktree lists and a size-bounded diff. Captured outputs are read
 * from the test data folder. Results are compared through to_json(...).dump(), which pins down
 * field order and every value in one string. Hand-made records then probe truncated, malformed and
 * unusual input. Log and branch output is cut into records by each_record before each piece is
 * parsed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/parse.h"
#include "support/temp_tree.h"

namespace vorn {
namespace {

// VORN_TEST_DATA gives the data folder, and the captured outputs live in its git subfolder.
std::string fixture(const std::string& name) { return testing::slurp(std::string(VORN_TEST_DATA) + "/git/" + name); }

// Cut at 0x1E and parse each piece, as the log and branch commands do.
template <class Parse>
auto each_record(const std::string& text, Parse parse) {
  // The element type is whatever the parser's optional result holds, so one helper serves both
  // parse_log_record and parse_branch_record.
  std::vector<typename std::invoke_result_t<Parse, std::string_view>::value_type> out;
  std::string_view rest = text;
  while (true) {
    // When no separator is left, cut is npos and substr takes the rest. The last piece is
    // therefore parsed even without a trailing 0x1E.
    auto cut = rest.find('\x1e');
    // Pieces the parser rejects are dropped. An empty piece after a trailing separator is also
    // passed to the parser.
    if (auto entry = parse(rest.substr(0, cut))) out.push_back(*entry);
    if (cut == std::string_view::npos) break;
    // cut + 1 skips the separator itself.
    rest.remove_prefix(cut + 1);
  }
  return out;
}

TEST(ParseStatus, CapturedChangesWithUpstream) {
  GitStatus s = parse_status(fixture("status_changes.txt"));
  EXPECT_EQ(to_json(s).dump(),
            R"({"branch":"main","upstream":"origin/main","ahead":2,"behind":1,"gone":false,"changes":[)"
            R"({"path":"a.txt","status":"MM","staged":true,"unstaged":true},)"
            R"({"path":"new.txt","status":"R.","staged":true,"unstaged":false},)"
            R"({"path":"with space.txt","status":".M","staged":false,"unstaged":true},)"
            R"({"path":"notes/todo.md","status":"??","staged":false,"unstaged":true}]})");
}

// A detached head reports the branch as the text "(detached)" with a null upstream and zero
// counts.
TEST(ParseStatus, CapturedDetachedAndConflict) {
  GitStatus detached = parse_status(fixture("status_detached.txt"));
  EXPECT_EQ(to_json(detached).dump(),
            R"j({"branch":"(detached)","upstream":null,"ahead":0,"behind":0,"gone":false,"changes":[]})j");
  // The unmerged entry is listed with the unstaged changes, so staging it can resolve it.
  EXPECT_EQ(to_json(parse_status(fixture("status_conflict.txt")).changes).dump(),
            R"([{"path":"f.txt","status":"UU","staged":false,"unstaged":true},)"
            R"({"path":"loose.txt","status":"??","staged":false,"unstaged":true}])");
}

// Names come through as raw text, not quoted: non-ASCII letters and a line feed stay in the path.
// A rename keeps its old name in from, which is absent for the other changes.
TEST(ParseStatus, CapturedNamesGitWouldQuote) {
  GitStatus s = parse_status(fixture("status_names.txt"));
  EXPECT_EQ(to_json(s.changes).dump(),
            "[{\"path\":\"café.md\",\"status\":\".M\",\"staged\":false,\"unstaged\":true},"
            "{\"path\":\"renamed é.txt\",\"status\":\"R.\",\"staged\":true,\"unstaged\":false},"
            "{\"path\":\"日本/語.txt\",\"status\":\"A.\",\"staged\":true,\"unstaged\":false},"
            "{\"path\":\"new\\nline.txt\",\"status\":\"??\",\"staged\":false,\"unstaged\":true}]");
  EXPECT_EQ(s.changes[1].from, "rename me.txt");
  EXPECT_EQ(s.changes[0].from, std::nullopt);
}

TEST(ParseStatus, EdgeRecords) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string expected;
  };
  // zero is the shared ahead/behind/gone text spliced into rows whose counts are not under test.
  const std::string zero = R"("ahead":0,"behind":0,"gone":false)";
  // Without a branch.head record the branch is "HEAD". Each count is read on its own. "+3 -0"
  // gives 3 and 0. A doubled space and a tab before "+x" still give behind 1, while "+x" gives
  // ahead 0. A count too large to fit becomes 0 and the other count keeps its value. Of the
  // malformed entries only the bare "? " survives, as untracked with an empty path. A one-letter
  // "M" status counts as staged only.
  const std::vector<Case> cases = {
      {"", R"({"branch":"HEAD","upstream":null,)" + zero + R"(,"changes":[]})"},
      {"# branch.ab +3 -0\0"s, R"({"branch":"HEAD","upstream":null,"ahead":3,"behind":0,"gone":false,"changes":[]})"},
      {"# branch.ab  -1\t+x\0"s, R"({"branch":"HEAD","upstream":null,"ahead":0,"behind":1,"gone":false,"changes":[]})"},
      {"# branch.ab +99999999999 -2",
       R"({"branch":"HEAD","upstream":null,"ahead":0,"behind":2,"gone":false,"changes":[]})"},
      // an upstream without counts is one that is gone
      {"# branch.upstream origin/x\0"s,
       R"({"branch":"HEAD","upstream":"origin/x","ahead":0,"behind":0,"gone":true,"changes":[]})"},
      {"# branch.head feature/x\0"s, R"({"branch":"feature/x","upstream":null,)" + zero + R"(,"changes":[]})"},
      // too few fields, an empty path, a bare "?" record, an unmerged entry without a path
      {"1 .M N... 100644 100644 100644 abc def\0"
       "1 .M N... 100644 100644 100644 abc def \0"
       "? \0"
       "u UU N... 1 1 1 1 a b c\0"s,
       R"({"branch":"HEAD","upstream":null,)" + zero +
           R"(,"changes":[{"path":"","status":"??","staged":false,"unstaged":true}]})"},
      // a line feed and a tab are part of a name; a rename's source record is not an entry of its own
      {"1 M N... 1 1 1 a b  lead\nspace\t.txt\0"
       "2 R. N... 1 1 1 a b R100 new\0? old\0"
       "2 R. N... 1 1 1 a b R100 last"s,
       R"({"branch":"HEAD","upstream":null,)" + zero +
           R"(,"changes":[{"path":" lead\nspace\t.txt","status":"M","staged":true,"unstaged":false},)"
           R"({"path":"new","status":"R.","staged":true,"unstaged":false},)"
           R"({"path":"last","status":"R.","staged":true,"unstaged":false}]})"},
      {"u AA N... 1 1 1 1 a b c both added.txt\0"s,
       R"({"branch":"HEAD","upstream":null,)" + zero +
           R"(,"changes":[{"path":"both added.txt","status":"AA","staged":false,"unstaged":true}]})"},
  };
  // parse_status splits each text at NUL itself. The last record needs no trailing NUL, as the
  // final rename row shows.
  for (const auto& c : cases) EXPECT_EQ(to_json(parse_status(c.text)).dump(), c.expected) << c.text;
}

// The fixture holds five records. refs drops the "HEAD -> " prefix and keeps slashed or non-ASCII
// names whole. Remote refs and tags keep their "origin/" and "tag: " prefixes. A commit with no
// decorations has an empty list, and a detached head lists just "HEAD".
TEST(ParseLog, CapturedRecords) {
  auto all = each_record(fixture("log.txt"), parse_log_record);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(to_json(all[0]).dump(),
            R"({"sha":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","short":"aec88bc","subject":"Local two",)"
            "\"author\":\"Ann Example\",\"timestamp\":1709287200,"
            "\"refs\":[\"main\",\"ユニコード/ブランチ\",\"wt/topic\",\"plain\",\"feature/login\"]}");
  EXPECT_EQ(all[1].refs, (std::vector<std::string>{"origin/main", "origin/HEAD"}));
  EXPECT_EQ(all[2].refs, (std::vector<std::string>{"tag: v1.0"}));
  EXPECT_TRUE(all[3].refs.empty());
  auto detached = each_record(fixture("log_detached.txt"), parse_log_record);
  ASSERT_EQ(detached.size(), 3u);
  EXPECT_EQ(detached[0].refs, (std::vector<std::string>{"HEAD"}));
}

// Text made only of blanks or line feeds is rejected, and five fields are too few. The seven-field
// record in the loop parses: leading line feeds before the sha are skipped, the subject keeps its
// spaces, and the empty field and "extra" after the timestamp do not stop it.
TEST(ParseLog, EdgePieces) {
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
  // Only an optional sign followed by digits that fit in int64 is read as a number. An empty text,
  // a lone "-", a trailing letter, a leading space or INT64_MAX + 1 each give 0, and the record
  // still parses.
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

// Refs are split only on ", ", so "a,b" stays one ref. Every "HEAD -> " prefix is removed, even
// when repeated, while a bare "HEAD" is kept. An empty piece between separators is dropped, but
// stripping "HEAD -> " alone leaves an empty name that is kept.
TEST(SplitDecorations, Table) {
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

// The result holds only real branches, and the remote HEAD ref is absent. Each entry carries
// current, remote, upstream, subject and gone.
TEST(ParseBranches, CapturedListSkipsRemoteHead) {
  auto all = each_record(fixture("branches.txt"), parse_branch_record);
  // Local and remote come from the ref, so a slash in a local name changes nothing.
  EXPECT_EQ(
      to_json(all).dump(),
      R"([{"name":"feature/login","current":false,"remote":false,"upstream":null,"subject":"Local two","gone":false},)"
      R"({"name":"main","current":true,"remote":false,"upstream":"origin/main","subject":"Local two","gone":false},)"
      R"({"name":"plain","current":false,"remote":false,"upstream":null,"subject":"Local two","gone":false},)"
      R"({"name":"wt/topic","current":false,"remote":false,"upstream":null,"subject":"Local two","gone":false},)"
      "{\"name\":\"ユニコード/ブランチ\",\"current\":false,\"remote\":false,\"upstream\":null,"
      "\"subject\":\"Local two\",\"gone\":false},"
      R"({"name":"origin/main","current":false,"remote":true,"upstream":null,"subject":"Commit from elsewhere","gone":false}])");
}

TEST(ParseBranches, EdgePieces) {
  // Three fields are too few for a branch record, and a bare line feed gives nothing.
  EXPECT_FALSE(parse_branch_record("refs/heads/a\x1f*\x1f"));
  EXPECT_FALSE(parse_branch_record("\n"));
  // only branches: a tag, a bare name and an empty branch name yield nothing
  for (std::string ref : {"refs/tags/v1", "main", "refs/heads/", "refs/remotes/origin/HEAD"}) {
    // With four fields the record is otherwise complete, so only the ref decides. A refs/heads/ or
    // refs/remotes/ prefix is required, the name after it must not be empty, and a remote HEAD is
    // skipped.
    EXPECT_FALSE(parse_branch_record(ref + "\x1f \x1f\x1fs")) << ref;
  }
  // Leading line feeds are skipped, the '*' marking the current branch is found among spaces and a
  // tab, and the fifth field is ignored.
  auto e = parse_branch_record("\nrefs/heads/refs/heads/x\x1f *\t\x1f \x1fsub\x1fmore");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "refs/heads/x");  // only the first prefix is the namespace
  EXPECT_TRUE(e->current);
  EXPECT_FALSE(e->remote);
  EXPECT_EQ(e->upstream, " ");  // not trimmed
  auto remote = parse_branch_record("refs/remotes/up/feature/y\x1f \x1f\x1fs");
  ASSERT_TRUE(remote);
  // Only "refs/remotes/" is removed, so the remote's name stays at the front of the branch name.
  EXPECT_EQ(remote->name, "up/feature/y");
  EXPECT_TRUE(remote->remote);
}

// The first worktree is marked main. A detached worktree has a null branch, a prunable one keeps
// its branch and head, and branch names lose their refs/heads/ prefix.
TEST(ParseWorktrees, CapturedMainLinkedDetachedAndPruned) {
  EXPECT_EQ(
      to_json(parse_worktrees(fixture("worktrees.txt"))).dump(),
      R"([{"path":"/tmp/vorn-git-fixtures/repo","branch":"main","head":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","is_main":true,"prunable":false},)"
      R"({"path":"/tmp/vorn-git-fixtures/repo-detached","branch":null,"head":"7425e7f1ecaf1a01529ecd1a4c3b0cf95497360d","is_main":false,"prunable":false},)"
      R"({"path":"/tmp/vorn-git-fixtures/repo-gone","branch":"gone","head":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","is_main":false,"prunable":true},)"
      R"({"path":"/tmp/vorn-git-fixtures/repo-linked","branch":"plain","head":"aec88bcb7cd2f9b97f23af99d9cb9333a63b7c84","is_main":false,"prunable":false}])");
}

TEST(ParseWorktrees, EdgeRecords) {
  using namespace std::string_literals;
  // Empty input gives no worktrees.
  EXPECT_TRUE(parse_worktrees("").empty());
  // Fields before the first "worktree" line are dropped, and an empty field ends an entry. A bare
  // entry has null branch and head. A path may hold a line feed. Only one refs/heads/ prefix is
  // stripped, "locked" is ignored and "prunable" sets its flag. Only the first entry is main.
  EXPECT_EQ(to_json(parse_worktrees("HEAD abc\0branch refs/heads/x\0prunable\0worktree /bare\0bare\0\0"
                                    "worktree /w\nline\0branch refs/heads/refs/heads/y\0locked\0prunable\0"s))
                .dump(),
            R"([{"path":"/bare","branch":null,"head":null,"is_main":true,"prunable":false},)"
            R"({"path":"/w\nline","branch":"refs/heads/y","head":null,"is_main":false,"prunable":true}])");
}

// bound_diff keeps the whole text when it fits within the limit, with held null. One byte less and
// every file section loses its body and keeps only its header lines. held then lists, for each
// file, the added lines, the removed lines and the body rows dropped.
TEST(BoundDiff, WholeUpToTheLimitThenHeadersAndCounts) {
  const std::string two =
      "diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n"
      "@@ -1,3 +1,3 @@\n ctx\n-old\n+new\n--- not a header\n+++ nor this\n\\ No newline at end of file\n"
      "\n"
      "diff --git a/b.bin b/b.bin\nBinary files a/b.bin and b/b.bin differ\n"
      "diff --git a/c.txt b/c.txt\nnew file mode 100644\n@@ -0,0 +1 @@\n+c";
  struct Case {
    size_t limit;
    std::string json;
  };
  // Inside a hunk, "---" and "+++" lines count as a removal and an addition, giving a.txt adds 2
  // and dels 2. For c.txt, the hunk line and "+c" give rows 2 and adds 1. The "Binary files" line
  // stays as header, so b.bin's counts are all zero.
  for (const Case& c : std::vector<Case>{
           {two.size(), desk::Json({{"text", two}, {"held", nullptr}}).dump()},
           {two.size() - 1,
            desk::Json({{"text",
                         "diff --git a/a.txt b/a.txt\nindex 1..2 100644\n--- a/a.txt\n+++ b/a.txt\n"
                         "diff --git a/b.bin b/b.bin\nBinary files a/b.bin and b/b.bin differ\n"
                         "diff --git a/c.txt b/c.txt\nnew file mode 100644\n"},
                        {"held", desk::Json::parse(R"([{"adds":2,"dels":2,"rows":7},)"
                                                   R"({"adds":0,"dels":0,"rows":0},{"adds":1,"dels":0,"rows":2}])")}})
                .dump()},
       }) {
    EXPECT_EQ(to_json(bound_diff(two, c.limit)).dump(), c.json) << c.limit;
  }
  // Text with no file section is returned whole even with limit 0, and held is an empty list
  // rather than null.
  EXPECT_EQ(to_json(bound_diff("not a diff\n", 0)).dump(), R"({"text":"not a diff\n","held":[]})");
}

}  // namespace
}  // namespace vorn
