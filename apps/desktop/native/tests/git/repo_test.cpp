/*
 * Drives the repository functions (status, stage, unstage, diff, commit, log, branches, worktrees,
 * show and checkout) against real repositories that the GitSandbox fixture builds in a scratch
 * folder. Each test sets the scene through make_repo, t.file and the git_setup helper, which runs
 * the git command line directly. It then calls the functions under test and checks the results,
 * which test true on success and carry value() or error(). Each test makes its own repository, so
 * nothing carries over between tests, but within a test every step sees the repository the
 * previous step left. Error text is compared exactly where the function words it itself and by
 * substring where git's own reason comes through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git/repo.h"
#include "git/run.h"
#include "support/git_repo.h"

namespace vorn {
namespace {

using testing::git_setup;
using testing::slurp;

// Adds nothing to GitSandbox; it gives these tests their own suite name over the same sandbox.
class GitRepo : public testing::GitSandbox {};

TEST_F(GitRepo, StatusStageUnstageCommit) {
  std::string repo = make_repo();
  // make_repo committed a.txt as "one\n" (the staged diff below shows "-one"), so this is an
  // unstaged change; the name with a space checks that a path travels as one argument.
  t.file("repo/a.txt", "two\n");
  t.file("repo/new file.txt", "n\n");

  auto status = git_status(repo);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(to_json(status.value()).dump(),
            R"({"branch":"main","upstream":null,"ahead":0,"behind":0,"gone":false,"changes":[)"
            R"({"path":"a.txt","status":".M","staged":false,"unstaged":true},)"
            R"({"path":"new file.txt","status":"??","staged":false,"unstaged":true}]})");

  ASSERT_TRUE(git_stage(repo, {"a.txt", "new file.txt"}));
  // changes[1] is "new file.txt"; "A." means added in the index and the folder matches it.
  EXPECT_EQ(git_status(repo).value().changes[1].status, "A.");
  ASSERT_TRUE(git_unstage(repo, {"new file.txt"}));
  // Unstaging a file that has no commit returns it to untracked rather than leaving anything
  // staged.
  EXPECT_EQ(git_status(repo).value().changes[1].status, "??");

  auto staged_diff = git_diff(repo, std::nullopt, true);
  ASSERT_TRUE(staged_diff);
  EXPECT_NE(staged_diff.value().find("-one\n+two\n"), std::string::npos);
  // Once a.txt is staged, its work-tree diff is empty because the folder matches the index.
  EXPECT_EQ(git_diff(repo, std::string("a.txt"), false).value(), "");

  // Whitespace-only text is refused with the same message as an empty one, so the check looks past
  // spaces, tabs and newlines.
  for (std::string blank : {"", "  \n\t "}) {
    auto refused = git_commit(repo, blank);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "commit message is empty");
  }
  auto committed = git_commit(repo, " Second\n\nbody line\n");
  ASSERT_TRUE(committed) << committed.error();
  EXPECT_NE(committed.value().find("Second"), std::string::npos);
  // The stored message keeps its leading space and inner blank line as given; the extra final
  // newline comes from the %B log format.
  EXPECT_EQ(git_setup(repo, {"log", "-1", "--format=%B"}), " Second\n\nbody line\n\n");

  auto nothing = git_commit(repo, "again");
  ASSERT_FALSE(nothing);  // nothing staged; git says so on standard output only, and that is the reason
  EXPECT_NE(nothing.error().find("nothing added to commit"), std::string::npos) << nothing.error();

  // A path that climbs out with ".." is refused, and an empty list below is accepted as a success.
  auto bad_path = git_stage(repo, {"../outside"});
  ASSERT_FALSE(bad_path);
  EXPECT_NE(bad_path.error().find("outside repository"), std::string::npos);
  EXPECT_TRUE(git_stage(repo, {}));
}

// Covers a deletion, a modification, a name that starts like an option, a name that looks like a
// glob, and a nested repository, all staged in one call.
TEST_F(GitRepo, StageTakesEveryKindOfChange) {
  std::string repo = make_repo();
  t.file("repo/gone.txt", "g\n");
  git_setup(repo, {"add", "gone.txt"});
  git_setup(repo, {"commit", "-qm", "Second"});
  // The file is tracked but gone from disk, so staging it has to record a deletion ("D.").
  std::filesystem::remove(t / "repo/gone.txt");
  t.file("repo/a.txt", "changed\n");
  // A leading dash must be taken as a file name, not as an option to git.
  t.file("repo/-dash.txt", "d\n");
  t.file("repo/*.txt", "star\n");
  std::string inner = t / "repo/inner";
  std::filesystem::create_directories(inner);
  // The inner folder is a repository with its own commit, which the outer one can only take as a
  // single entry.
  git_setup(inner, {"init", "-q"});
  t.file("repo/inner/x.txt", "x\n");
  git_setup(inner, {"add", "x.txt"});
  git_setup(inner, {"commit", "-qm", "Inner"});

  ASSERT_TRUE(git_stage(repo, {"gone.txt", "a.txt", "-dash.txt", "*.txt", "inner/"}));
  auto status = git_status(repo);
  ASSERT_TRUE(status) << status.error();
  std::vector<std::string> got;
  // Entries come in byte order of their paths: '*' (0x2A) sorts before '-' (0x2D), then a, g, i.
  // The expected list is therefore *.txt, -dash.txt, a.txt, gone.txt, inner, with the trailing
  // slash of "inner/" not kept.
  for (const FileChange& c : status.value().changes) got.push_back(c.status + " " + c.path);
  // The pattern-like name stages itself only; the inner repository becomes an entry of its own.
  EXPECT_EQ(got, (std::vector<std::string>{"A. *.txt", "A. -dash.txt", "M. a.txt", "D. gone.txt", "A. inner"}));
}

TEST_F(GitRepo, EmptyCommitMessageStartsNoProcess) {
  // With git unreachable, only a started process could fail differently.
  env_.set("PATH", "/nonexistent");
  // The folder does not exist and git cannot be found, so either would give a different error (see
  // the runner tests); getting the empty-message error shows the blank message is refused first.
  auto got = git_commit(t / "missing", " ");
  EXPECT_EQ(got.error(), "commit message is empty");
}

TEST_F(GitRepo, LogBranchesWorktrees) {
  std::string repo = make_repo();
  t.file("repo/b.txt", "b\n");
  git_setup(repo, {"add", "b.txt"});
  git_setup(repo, {"commit", "-qm", "Second commit"});
  git_setup(repo, {"tag", "v1"});
  git_setup(repo, {"branch", "feature/x"});
  // feature/x is checked out in a second work tree, so it is taken from the point of view of the
  // main one.
  git_setup(repo, {"worktree", "add", "-q", t / "linked", "feature/x"});

  auto log = git_log(repo, kDefaultLogLimit);
  ASSERT_TRUE(log) << log.error();
  ASSERT_EQ(log.value().size(), 2u);
  EXPECT_EQ(log.value()[0].subject, "Second commit");
  // Refs of the newest commit list the branch first, then tags with a "tag: " prefix, then the
  // other branch; feature/x appears even though another work tree holds it.
  EXPECT_EQ(log.value()[0].refs, (std::vector<std::string>{"main", "tag: v1", "feature/x"}));
  EXPECT_EQ(git_log(repo, 1).value().size(), 1u);
  EXPECT_TRUE(git_log(repo, 0).value().empty());
  // The limit goes to git as "-N" in the second argument, so a limit of 0 becomes "-0" and gives
  // an empty log.
  EXPECT_EQ(git_log_args(0)[1], "-0");

  auto branches = git_branches(repo);
  ASSERT_TRUE(branches);
  ASSERT_EQ(branches.value().size(), 2u);

  // Asked from the linked work tree, the list still starts with the main one, marked is_main and
  // carrying the repository path.
  auto worktrees = git_worktrees(t / "linked");
  ASSERT_TRUE(worktrees);
  ASSERT_EQ(worktrees.value().size(), 2u);
  EXPECT_EQ(worktrees.value()[0].path, repo);
  EXPECT_TRUE(worktrees.value()[0].is_main);
  EXPECT_EQ(worktrees.value()[1].branch, "feature/x");
}

TEST_F(GitRepo, DiffArguments) {
  using Args = std::vector<std::string>;
  // A read: no file-system monitor, no external diff, no text conversion.
  const Args head = {"-c",
                     "core.fsmonitor=false",
                     "-c",
                     "core.quotePath=false",
                     "--literal-pathspecs",
                     "--no-pager",
                     "diff",
                     "--no-color",
                     "--no-ext-diff",
                     "--no-textconv",
                     "-U3"};
  // file is the path to diff, if any; from is a rename's old path; tail is what must follow the
  // fixed head.
  struct Case {
    std::optional<std::string> file;
    bool staged;
    std::optional<std::string> from;
    Args tail;
  } cases[] = {
      {"f", true, std::nullopt, {"--staged", "--", "f"}},
      {"", false, std::nullopt, {"--", ""}},
      {std::nullopt, false, std::nullopt, {}},
      {"new", true, "old", {"--staged", "-M", "--", "old", "new"}},
  };
  // Traced through the cases: staged adds "--staged". Any file, even an empty string, adds "--"
  // and the path, while no file adds nothing, so the whole tree is diffed. A from path adds "-M"
  // and puts the old path before the new one. For example, {"new", true, "old"} gives head +
  // --staged -M -- old new.
  for (const Case& c : cases) {
    Args expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(git_diff_args(c.file, c.staged, c.from), expected) << c.file.value_or("(none)");
  }
}

TEST_F(GitRepo, ShowAndCheckoutTakeValuesOnlyAsRevisions) {
  std::string repo = make_repo();
  git_setup(repo, {"branch", "other"});
  git_setup(repo, {"tag", "v1"});
  std::string sha = git_setup(repo, {"rev-parse", "HEAD"});
  // rev-parse ends its output with a newline, which would make the hash an unknown revision.
  sha.pop_back();

  // A full hash, a 7-character abbreviation, HEAD, a tag and a relative form all have to resolve
  // to the single commit.
  for (std::string rev : {sha, sha.substr(0, 7), std::string("HEAD"), std::string("v1"), std::string("main~0")}) {
    auto shown = git_show(repo, rev);
    ASSERT_TRUE(shown) << rev << ": " << shown.error();
    EXPECT_NE(shown.value().find("First commit"), std::string::npos) << rev;
  }
  auto switched = git_checkout(repo, "other");
  ASSERT_TRUE(switched) << switched.error();
  EXPECT_EQ(git_status(repo).value().branch, "other");

  const std::string planted = t / "planted";
  // Each value starts with a dash and would change git's behaviour if read as an option;
  // "--output=" would write the planted file, which is checked below not to exist.
  for (const std::string& hostile : std::vector<std::string>{"--output=" + planted, "-p", "--help"}) {
    auto shown = git_show(repo, hostile);
    EXPECT_FALSE(shown) << hostile;
    auto checked_out = git_checkout(repo, hostile);
    ASSERT_FALSE(checked_out) << hostile;
    // Checkout refuses these with its own wording before git can act on them.
    EXPECT_EQ(checked_out.error(), "not a branch or revision: " + hostile);
  }
  EXPECT_FALSE(std::filesystem::exists(planted));
  EXPECT_EQ(git_status(repo).value().branch, "other");
  ASSERT_TRUE(git_checkout(repo, "-"));  // the previous branch
  EXPECT_EQ(git_status(repo).value().branch, "main");
  // Checking out a bare hash leaves no branch, which status reports as "(detached)".
  ASSERT_TRUE(git_checkout(repo, sha));
  EXPECT_EQ(git_status(repo).value().branch, "(detached)");

  auto unknown = git_show(repo, "nope");
  ASSERT_FALSE(unknown);
  // An unknown revision fails with git's message, which names the value given.
  EXPECT_NE(unknown.error().find("nope"), std::string::npos);
}

TEST_F(GitRepo, CheckoutNeverTakesItsValueAsAPath) {
  std::string repo = make_repo();
  t.file("repo/b.txt", "b\n");
  git_setup(repo, {"add", "b.txt"});
  git_setup(repo, {"commit", "-qm", "Second commit"});
  git_setup(repo, {"branch", "other"});
  // v1 marks the first commit, so checking it out also detaches HEAD.
  git_setup(repo, {"tag", "v1", "HEAD~1"});
  std::string sha = git_setup(repo, {"rev-parse", "HEAD"});
  sha.pop_back();
  // A clone, so that a branch that exists only on the remote is made locally as git does.
  std::string clone = t / "clone";
  git_setup(t / "", {"clone", "-q", repo, clone});
  // This uncommitted change must survive every case below; a checkout that treated a value as a
  // path would restore a.txt and lose it.
  t.file("repo/a.txt", "unsaved\n");

  struct Case {
    std::string dir, branch;
    std::string error;  // empty: succeeds
    std::string head;   // the branch afterwards, "(detached)" for a detached HEAD
  } cases[] = {
      {repo, "a.txt", "fatal: invalid reference: a.txt", "main"},
      {repo, ".", "fatal: invalid reference: .", "main"},
      {repo, "", "fatal: invalid reference:", "main"},  // the error is trimmed
      {repo, "-p", "not a branch or revision: -p", "main"},
      {repo, "--", "not a branch or revision: --", "main"},
      {repo, "other", "", "other"},
      {repo, "-", "", "main"},
      {repo, sha, "", "(detached)"},
      {repo, "v1", "", "(detached)"},
      {repo, "main", "", "main"},
      {clone, "other", "", "other"},
  };
  // Cases run in order on one repository, so each starts where the last left off. "-" returns from
  // "other" to main, and the hash and v1 leave HEAD detached until "main" switches back. a.txt is
  // "one\n" in both commits, so the local edit is carried along each time.
  for (const Case& c : cases) {
    auto got = git_checkout(c.dir, c.branch);
    if (c.error.empty()) {
      EXPECT_TRUE(got) << c.branch << ": " << got.error();
    } else {
      ASSERT_FALSE(got) << c.branch;
      EXPECT_EQ(got.error(), c.error) << c.branch;
    }
    EXPECT_EQ(git_status(c.dir).value().branch, c.head) << c.branch;
    // The clone cases never touch repo, so this also holds for them.
    EXPECT_EQ(slurp(repo + "/a.txt"), "unsaved\n") << c.branch;
  }
}

// Names git would C-quote in its default output travel as they are, both ways.
TEST_F(GitRepo, NamesGitWouldQuote) {
  std::string repo = make_repo();
  const std::string newline = "new\nline.txt";
  const std::vector<std::string> names = {"café.md", "日本/語.txt", newline, "[ab].txt", "x b/y.txt"};
  t.file("repo/a.txt", "two\n");
  std::filesystem::create_directories(repo + "/日本");
  std::filesystem::create_directories(repo + "/x b");
  for (const auto& name : names) t.file("repo/" + name, name + "\n");
  // Writing the committed text back leaves a.txt unchanged, so status lists only the new names.
  t.file("repo/a.txt", "one\n");

  auto untracked = git_status(repo);
  ASSERT_TRUE(untracked) << untracked.error();
  std::vector<std::string> listed;
  for (const auto& c : untracked.value().changes) listed.push_back(c.path);
  // Untracked folders are listed file by file, in byte order: '[' (0x5B), then c, n, x, and the
  // UTF-8 lead byte 0xE6 of the Japanese name last.
  EXPECT_EQ(listed, (std::vector<std::string>{"[ab].txt", "café.md", newline, "x b/y.txt", "日本/語.txt"}));

  // The listed paths go straight back in, so names must come out of status exactly as stage takes
  // them.
  ASSERT_TRUE(git_stage(repo, listed));
  auto staged = git_status(repo);
  ASSERT_TRUE(staged);
  for (const auto& c : staged.value().changes) EXPECT_EQ(c.status, "A.") << c.path;
  // "[ab].txt" is a name, not a pattern that would also match a.txt or b.txt
  ASSERT_TRUE(git_unstage(repo, {"[ab].txt"}));
  auto unstaged = git_status(repo);
  ASSERT_TRUE(unstaged);
  for (const auto& c : unstaged.value().changes) EXPECT_EQ(c.status, c.path == "[ab].txt" ? "??" : "A.") << c.path;

  for (const auto& name : {std::string("café.md"), newline, std::string("日本/語.txt")}) {
    auto diff = git_diff(repo, name, true);
    ASSERT_TRUE(diff) << diff.error();
    // find returns 3 for "new\nline.txt", so the check looks for the "+new" line; for names
    // without a newline find gives npos and substr keeps the whole name.
    std::string first_line = name.substr(0, name.find('\n'));
    EXPECT_NE(diff.value().find("\n+" + first_line + "\n"), std::string::npos) << diff.value();
  }
  // Only control characters stay quoted in headers; the page unquotes them.
  EXPECT_NE(git_diff(repo, std::string("café.md"), true).value().find("+++ b/café.md\n"), std::string::npos);
  EXPECT_NE(git_diff(repo, newline, true).value().find("+++ \"b/new\\nline.txt\"\n"), std::string::npos);

  ASSERT_TRUE(git_commit(repo, "names"));
  auto shown = git_show(repo, "HEAD");
  ASSERT_TRUE(shown);
  // The commit's diff header shows the non-ASCII path unquoted.
  EXPECT_NE(shown.value().find("diff --git a/日本/語.txt b/日本/語.txt\n"), std::string::npos);
  // -z keeps git from quoting the name; the setup helper's text ends at the NUL
  EXPECT_EQ(git_setup(repo, {"ls-files", "-z", "--", "café.md"}), "café.md");
}

TEST_F(GitRepo, BranchesWithSlashesAreLocalAndCheckOut) {
  std::string repo = make_repo();
  // Slashes and non-ASCII letters in branch names must not make them look like paths or remote
  // branches.
  for (std::string b : {"feature/x", "wt/topic", "ユニコード/ブランチ"}) git_setup(repo, {"branch", b});
  std::string clone = t / "clone";
  git_setup(t / "", {"clone", "-q", repo, clone});

  auto branches = git_branches(clone);
  ASSERT_TRUE(branches) << branches.error();
  std::vector<std::string> local, remote;
  // In the clone, only main exists locally; every other branch is known only through origin.
  for (const auto& b : branches.value()) (b.remote ? remote : local).push_back(b.name);
  EXPECT_EQ(local, (std::vector<std::string>{"main"}));
  EXPECT_EQ(remote.size(), 4u);  // origin/main and the three others, not origin/HEAD

  branches = git_branches(repo);
  for (const auto& b : branches.value()) EXPECT_FALSE(b.remote) << b.name;
  // A branch with a slash, including a non-ASCII one, must switch as a branch and not be taken as
  // a path.
  for (std::string b : {"feature/x", "ユニコード/ブランチ"}) {
    auto switched = git_checkout(repo, b);
    ASSERT_TRUE(switched) << switched.error();
    EXPECT_EQ(git_status(repo).value().branch, b);
  }
}

TEST_F(GitRepo, FirstCommitOfANewRepository) {
  std::string repo = t.dir("fresh");
  // A repository with no commit yet: there is no HEAD commit and no branch ref.
  git_setup(repo, {"init", "-q"});
  t.file("fresh/a.txt", "a\n");
  t.file("fresh/b.txt", "b\n");

  auto log = git_log(repo, kDefaultLogLimit);
  ASSERT_TRUE(log) << log.error();
  // The log of such a repository is empty rather than an error, and so is the branch list,
  // although status already names the branch.
  EXPECT_TRUE(log.value().empty());
  EXPECT_TRUE(git_branches(repo).value().empty());
  auto status = git_status(repo);
  ASSERT_TRUE(status);
  EXPECT_EQ(status.value().branch, "main");
  EXPECT_EQ(status.value().changes.size(), 2u);

  ASSERT_TRUE(git_stage(repo, {"a.txt", "b.txt"}));
  // Unstaging has to work even though no commit exists yet.
  auto unstaged = git_unstage(repo, {"b.txt"});
  ASSERT_TRUE(unstaged) << unstaged.error();
  EXPECT_EQ(git_status(repo).value().changes[1].status, "??");
  EXPECT_NE(git_diff(repo, std::string("a.txt"), true).value().find("+a\n"), std::string::npos);
  ASSERT_TRUE(git_commit(repo, "First"));
  EXPECT_EQ(git_log(repo, kDefaultLogLimit).value().size(), 1u);

  // Outside a repository the log still fails with git's reason.
  auto outside = git_log(t.dir("plain"), kDefaultLogLimit);
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.error().find("not a git repository"), std::string::npos);
}

TEST_F(GitRepo, ConflictIsListedResolvedAndCommitted) {
  std::string repo = make_repo();
  git_setup(repo, {"checkout", "-qb", "side"});
  t.file("repo/a.txt", "side\n");
  git_setup(repo, {"commit", "-qam", "side"});
  git_setup(repo, {"checkout", "-q", "main"});
  t.file("repo/a.txt", "main\n");
  git_setup(repo, {"commit", "-qam", "main"});
  // The two branches changed the same line, so the merge stops with a conflict and a failing exit.
  EXPECT_FALSE(run_git(repo, {"merge", "-q", "side"}));

  auto status = git_status(repo);
  ASSERT_TRUE(status);
  ASSERT_EQ(status.value().changes.size(), 1u);
  // "UU" marks the unmerged file; it counts as unstaged only.
  EXPECT_EQ(to_json(status.value().changes[0]).dump(),
            R"({"path":"a.txt","status":"UU","staged":false,"unstaged":true})");
  // The file's diff is git's combined one, conflict markers included.
  auto conflict = git_diff(repo, "a.txt", false);
  ASSERT_TRUE(conflict) << conflict.error();
  EXPECT_TRUE(conflict.value().starts_with("diff --cc a.txt\n")) << conflict.value();
  EXPECT_NE(conflict.value().find("++<<<<<<< HEAD"), std::string::npos) << conflict.value();
  auto refused = git_commit(repo, "merge");
  ASSERT_FALSE(refused);
  // The commit is refused while the file is unmerged, with git's reason passed through.
  EXPECT_NE(refused.error().find("unmerged"), std::string::npos) << refused.error();

  t.file("repo/a.txt", "both\n");
  ASSERT_TRUE(git_stage(repo, {"a.txt"}));
  // After the resolved file is staged, it shows as modified against HEAD.
  EXPECT_EQ(git_status(repo).value().changes[0].status, "M.");
  auto merged = git_commit(repo, "Merge side");
  ASSERT_TRUE(merged) << merged.error();
  // One merge commit in the history shows the commit was recorded as the merge.
  EXPECT_EQ(git_setup(repo, {"rev-list", "--count", "--merges", "HEAD"}), "1\n");
}

TEST_F(GitRepo, StagedRenameDiffsAsRenameAndUnstagesBothSides) {
  std::string repo = make_repo();
  std::string body;
  // Thirty lines keep the old and new files alike enough after the added tail for git to pair them
  // as a rename.
  for (int i = 0; i < 30; ++i) body += "line " + std::to_string(i) + "\n";
  t.file("repo/old name.txt", body);
  git_setup(repo, {"add", "."});
  git_setup(repo, {"commit", "-qm", "more"});
  git_setup(repo, {"mv", "old name.txt", "new é.txt"});
  t.file("repo/new é.txt", body + "tail\n");
  git_setup(repo, {"add", "new é.txt"});

  auto diff = git_diff(repo, std::string("new é.txt"), true);
  ASSERT_TRUE(diff) << diff.error();
  EXPECT_NE(diff.value().find("rename from old name.txt\nrename to new é.txt\n"), std::string::npos) << diff.value();
  EXPECT_NE(diff.value().find("+tail\n"), std::string::npos);
  // Paired as a rename, the diff shows only the added tail; with no pairing, every line would
  // appear as "+".
  EXPECT_EQ(diff.value().find("+line 0\n"), std::string::npos);

  // Unstaging the new name alone takes back both sides of the rename: the old name returns to the
  // index and the new file becomes untracked.
  ASSERT_TRUE(git_unstage(repo, {"new é.txt"}));
  auto status = git_status(repo).value();
  ASSERT_EQ(status.changes.size(), 2u);
  EXPECT_EQ(status.changes[0].path, "old name.txt");
  EXPECT_EQ(status.changes[0].status, ".D");  // back in the index, gone from the folder
  EXPECT_EQ(status.changes[1].status, "??");
}

TEST_F(GitRepo, PrunedWorktreeIsMarked) {
  std::string repo = make_repo();
  git_setup(repo, {"worktree", "add", "-q", t / "gone", "-b", "gone"});
  git_setup(repo, {"worktree", "add", "-q", t / "kept", "-b", "kept"});
  // The folder is deleted without telling git, so git still lists it but marks it prunable.
  std::filesystem::remove_all(t / "gone");
  auto list = git_worktrees(repo);
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list.value().size(), 3u);
  EXPECT_FALSE(list.value()[0].prunable);
  EXPECT_TRUE(list.value()[1].prunable);
  EXPECT_FALSE(list.value()[2].prunable);
}

TEST_F(GitRepo, PathExpandsHome) {
  make_repo("home/proj");
  // For this to pass, "~" must resolve to the sandbox's home folder, where make_repo put proj.
  auto status = git_status("~/proj");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status.value().branch, "main");
}

TEST_F(GitRepo, GoneUpstreamIsMarked) {
  std::string origin = make_repo("origin");
  testing::git_setup(origin, {"branch", "feature"});
  std::string clone = t / "clone";
  testing::git_setup(t / "", {"clone", "-q", origin, clone});
  // The branch tracks a branch that still exists on the remote, so it is not gone yet.
  testing::git_setup(clone, {"checkout", "-qb", "feature", "--track", "origin/feature"});
  auto tracking = git_status(clone);
  ASSERT_TRUE(tracking);
  EXPECT_FALSE(tracking.value().gone);

  testing::git_setup(origin, {"branch", "-D", "feature"});
  // Deleting the branch on the origin and fetching with --prune removes the remote-tracking ref,
  // while the local branch keeps naming it as upstream.
  testing::git_setup(clone, {"fetch", "-q", "--prune"});
  auto status = git_status(clone);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status.value().upstream, "origin/feature");
  EXPECT_TRUE(status.value().gone);
  auto branches = git_branches(clone);
  ASSERT_TRUE(branches);
  // Only the branch whose upstream vanished is marked gone; main still has origin/main.
  for (const BranchEntry& b : branches.value()) EXPECT_EQ(b.gone, b.name == "feature") << b.name;
}

TEST_F(GitRepo, BranchSubjectsDecodeAsTheLogDoes) {
  std::string repo = make_repo();
  t.file("message", "Caf\xe9 cr\xe8me\n");
  t.file("repo/a.txt", "latin\n");
  // The message bytes are Latin-1 and the commit records that encoding, so reading it back needs
  // conversion.
  testing::git_setup(repo, {"-c", "i18n.commitEncoding=ISO-8859-1", "commit", "-qaF", t / "message"});
  auto log = git_log(repo, 1);
  ASSERT_TRUE(log);
  EXPECT_EQ(log.value()[0].subject, "Caf\u00e9 cr\u00e8me");
  auto branches = git_branches(repo);
  ASSERT_TRUE(branches);
  ASSERT_EQ(branches.value().size(), 1u);
  // The branch list converts the subject the same way the log does.
  EXPECT_EQ(branches.value()[0].subject, "Caf\u00e9 cr\u00e8me");
}

}  // namespace
}  // namespace vorn
