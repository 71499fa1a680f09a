// The git panel on repositories as people have them: names git quotes, a folder holding " b/", a
// branch with a slash, a staged rename, a lost final newline, a repository without commits and a
// merge that stopped on a conflict. Every step is made through the panel and held against git.
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import {
  button,
  checkoutFromChip,
  panelLists,
  commitCount,
  commitFromPanel,
  commitsLabel,
  diffPane,
  expectLists,
  git,
  gitLists,
  rowButton,
} from '../lib/gitPanel.mjs';
import { addProject } from '../lib/records.mjs';
import { commitFiles, newRepo, writeFile as write } from '../lib/repos.mjs';

const NEWLINE_NAME = 'new\nline.txt';

const repoIn = (sandbox, name) => newRepo(path.join(sandbox.home, 'work', name));

async function openGitTab(sandbox, repo) {
  const app = await sandbox.launch();
  await app.passOnboarding();
  const { id } = await addProject(app, repo);
  await app.open(`/project/${id}`);
  await app.click('button.tab=Git');
  return app;
}

// A Status row by the last segment of its path, as the row shows it.
const row = (name) => `//div[@role="button" and contains(@class, "srow") and .//span[text()="${name}"]]`;

const COMMIT_BUTTON = '//section[contains(@class, "pane")]//button[starts-with(normalize-space(), "Commit")]';

async function expectDiff(app, name, expected) {
  await app.click(row(name));
  const shown = await waitFor(() => diffPane(app), {
    accept: (d) => d?.files[0]?.path === expected.path,
    what: `the diff of ${expected.path}`,
    expected: expected.path,
  });
  expectEqual(shown.files, [expected], `the diff card of ${JSON.stringify(expected.path)}`);
}

const noBanner = (app) => app.exists('section.pane [role="alert"]').then((present) => !present);

export const tests = [
  {
    name: 'names git quotes, a " b/" folder, a staged rename and a lost final newline are staged, diffed and committed; a branch with a slash checks out',
    async run(sandbox) {
      const repo = repoIn(sandbox, 'names');
      commitFiles(
        repo,
        {
          'café.md': 'c\n',
          'x b/y.txt': 'one\n',
          'eol.txt': 'alpha\nbeta\n',
          'rename me.txt': Array.from({ length: 12 }, (_, i) => `${i + 1}\n`).join(''),
        },
        'Base',
      );
      git(repo, 'branch', 'feature/x');
      write(repo, 'café.md', 'c\nmore\n');
      write(repo, 'x b/y.txt', 'one\ntwo\n');
      write(repo, 'eol.txt', 'alpha\nbeta');
      write(repo, '日本/語.txt', 'j\n');
      write(repo, NEWLINE_NAME, 'n\n');
      git(repo, 'mv', 'rename me.txt', 'renamed é.txt');
      write(repo, 'renamed é.txt', Array.from({ length: 12 }, (_, i) => (i === 5 ? 'six\n' : `${i + 1}\n`)).join(''));
      git(repo, 'add', 'renamed é.txt');

      const app = await openGitTab(sandbox, repo);
      await expectLists(
        app,
        repo,
        {
          staged: ['R renamed é.txt'],
          changes: ['M café.md', 'M eol.txt', 'M x b/y.txt', `?? ${NEWLINE_NAME}`, '?? 日本/語.txt'],
        },
        'with names git quotes',
      );
      await expectDiff(app, 'renamed é.txt', {
        path: 'renamed é.txt',
        counts: '← rename me.txt R +1 \u22121',
        rows: ['ctx 3 3 3', 'ctx 4 4 4', 'ctx 5 5 5', 'del 6  6', 'add  6 six', 'ctx 7 7 7', 'ctx 8 8 8', 'ctx 9 9 9'],
      });

      await app.click(button('Stage all'));
      const all = {
        staged: ['M café.md', 'M eol.txt', `A ${NEWLINE_NAME}`, 'R renamed é.txt', 'M x b/y.txt', 'A 日本/語.txt'],
        changes: [],
      };
      await expectLists(app, repo, all, 'after Stage all');
      await expectDiff(app, 'café.md', { path: 'café.md', counts: 'M +1', rows: ['ctx 1 1 c', 'add  2 more'] });
      await expectDiff(app, 'y.txt', { path: 'x b/y.txt', counts: 'M +1', rows: ['ctx 1 1 one', 'add  2 two'] });
      await expectDiff(app, '語.txt', { path: '日本/語.txt', counts: 'A +1', rows: ['add  1 j'] });
      await expectDiff(app, NEWLINE_NAME, { path: NEWLINE_NAME, counts: 'A +1', rows: ['add  1 n'] });
      await expectDiff(app, 'eol.txt', {
        path: 'eol.txt',
        counts: 'M +1 \u22121',
        rows: ['ctx 1 1 alpha', 'del 2  beta', 'add  2 betano newline at end of file'],
      });
      await app.capture('git-names-diff');

      await commitFromPanel(app, 'Names', () => app.click(COMMIT_BUTTON));
      await expectLists(app, repo, { staged: [], changes: [] }, 'after the commit');
      expectEqual(
        git(repo, 'show', '--name-only', '--no-renames', '-z', '--format=', 'HEAD').split('\0').filter(Boolean).sort(),
        ['café.md', 'eol.txt', NEWLINE_NAME, 'renamed é.txt', 'rename me.txt', 'x b/y.txt', '日本/語.txt'].sort(),
        'the files of the commit git records',
      );

      await checkoutFromChip(app, repo, 'feature/x');
      expectEqual(await noBanner(app), true, 'no error banner after the checkout');
    },
  },
  {
    name: 'the first commit of a new repository is made from the panel',
    async run(sandbox) {
      const repo = repoIn(sandbox, 'fresh');
      write(repo, 'a.txt', 'a\n');
      write(repo, 'b.txt', 'b\n');
      const app = await openGitTab(sandbox, repo);
      await expectLists(app, repo, { staged: [], changes: ['?? a.txt', '?? b.txt'] }, 'before any commit');
      expectEqual(await noBanner(app), true, 'no error banner on an unborn branch');
      expectEqual(await app.text('section.pane button.chip[aria-expanded] span.mono'), 'main', 'the branch chip');
      expectEqual(await commitCount(app), commitsLabel(0), 'the commit count before the first commit');

      await app.click(button('Stage all'));
      await expectLists(app, repo, { staged: ['A a.txt', 'A b.txt'], changes: [] }, 'after Stage all');
      await app.click(rowButton('b.txt', 'Unstage'));
      await expectLists(app, repo, { staged: ['A a.txt'], changes: ['?? b.txt'] }, 'after unstaging b.txt');
      await commitFromPanel(app, 'First commit', () => app.click(COMMIT_BUTTON));
      expectEqual(git(repo, 'log', '--format=%s').trim(), 'First commit', 'the history git records');
      await expectLists(app, repo, { staged: [], changes: ['?? b.txt'] }, 'after the first commit');
      await waitFor(() => commitCount(app), {
        accept: (t) => t === commitsLabel(1),
        what: 'the commit count after the first commit',
        expected: commitsLabel(1),
      });
    },
  },
  {
    name: 'a merge conflict is listed, resolved by staging and committed from the panel',
    async run(sandbox) {
      const repo = repoIn(sandbox, 'merge');
      commitFiles(repo, { 'f.txt': 'base\n' }, 'base');
      git(repo, 'checkout', '-q', '-b', 'side');
      write(repo, 'f.txt', 'side\n');
      git(repo, 'commit', '-q', '-am', 'side');
      git(repo, 'checkout', '-q', 'main');
      write(repo, 'f.txt', 'main\n');
      git(repo, 'commit', '-q', '-am', 'main');
      try {
        git(repo, 'merge', '-q', 'side');
      } catch {
        // the conflict is the point
      }
      expectEqual(gitLists(repo), { staged: [], changes: ['UU f.txt'] }, "git's view of the conflict");

      const app = await openGitTab(sandbox, repo);
      await expectLists(app, repo, { staged: [], changes: ['UU f.txt'] }, 'with the conflict');
      // The file's diff shows both sides between git's markers, with a note that it is in conflict.
      await expectDiff(app, 'f.txt', {
        path: 'f.txt',
        counts: 'M +5',
        rows: ['add  1 <<<<<<< HEAD', 'add  2 main', 'add  3 =======', 'add  4 side', 'add  5 >>>>>>> side'],
      });
      const note = await app.text('section.pane [role="note"]');
      expectTrue(note?.startsWith('This file is in conflict.'), `the conflict note (${note})`);
      write(repo, 'f.txt', 'main and side\n');
      await app.click(rowButton('f.txt', 'Stage'));
      await expectLists(app, repo, { staged: ['M f.txt'], changes: [] }, 'after staging the resolution');
      await commitFromPanel(app, 'Merge side', () => app.click(COMMIT_BUTTON));
      expectEqual(git(repo, 'rev-list', '--merges', '--count', 'HEAD').trim(), '1', 'a merge commit in git');
      expectEqual(git(repo, 'show', 'HEAD:f.txt'), 'main and side\n', 'the resolution committed');
      expectEqual(await noBanner(app), true, 'no error banner after the merge commit');
    },
  },
  {
    name: 'a project that is one package of a larger repository lists, diffs, stages and commits its own files only',
    async run(sandbox) {
      const top = repoIn(sandbox, 'mono');
      commitFiles(
        top,
        { 'README.md': 'top\n', 'packages/web/README.md': 'web\n', 'packages/api/main.c': 'api\n' },
        'Packages',
      );
      write(top, 'README.md', 'top changed\n');
      write(top, 'packages/web/README.md', 'web changed\n');
      write(top, 'packages/api/main.c', 'api changed\n');
      const web = path.join(top, 'packages', 'web');

      const app = await openGitTab(sandbox, web);
      const listed = (expected, what) =>
        waitFor(() => panelLists(app), {
          accept: (seen) => JSON.stringify(seen) === JSON.stringify(expected),
          what,
          expected: JSON.stringify(expected),
        });
      await listed({ staged: [], changes: ['M README.md'] }, "the package's part of the status");
      await expectDiff(app, 'README.md', {
        path: 'packages/web/README.md',
        counts: 'M +1 \u22121',
        rows: ['del 1  web', 'add  1 web changed'],
      });

      await app.click(rowButton('README.md', 'Stage'));
      await listed({ staged: ['M README.md'], changes: [] }, 'after staging the package README');
      expectEqual(git(top, 'diff', '--cached', '--name-only'), 'packages/web/README.md\n', 'what git has staged');
      await commitFromPanel(app, 'Web readme', () => app.click(COMMIT_BUTTON));
      expectEqual(
        git(top, 'show', '--name-only', '--format=', 'HEAD'),
        'packages/web/README.md\n',
        'the files of the commit git records',
      );
      expectEqual(await noBanner(app), true, 'no error banner in the package');
    },
  },
];
