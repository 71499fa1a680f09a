// The project page's Git tab on a repository tracking a bare upstream: staging, unstaging, a commit
// with Ctrl+Enter, a branch checkout, a commit's diff in Graph mode, and a checkout git refuses; after
// each step the panel is held against what git itself says.
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import {
  button,
  checkoutFromChip,
  commitCount,
  commitFromPanel,
  commitsLabel,
  diffPane,
  expectLists,
  git,
  rowButton,
} from '../lib/gitPanel.mjs';
import { addProject } from '../lib/records.mjs';
import { commitFiles, newRepo } from '../lib/repos.mjs';

// main pushed to a bare "upstream" and tracking it; `feature` changes shared.txt in a commit of its own.
function makeRepo(sandbox) {
  const work = path.join(sandbox.home, 'work');
  const upstream = path.join(work, 'upstream.git');
  const repo = path.join(work, 'shop');
  newRepo(repo);
  git(work, 'init', '-q', '--bare', upstream);
  commitFiles(repo, { 'a.txt': 'alpha\n', 'b.txt': 'beta\n', 'shared.txt': 'one\n' }, 'Initial commit');
  git(repo, 'remote', 'add', 'upstream', upstream);
  git(repo, 'push', '-q', '-u', 'upstream', 'main');
  git(repo, 'checkout', '-q', '-b', 'feature');
  writeFileSync(path.join(repo, 'shared.txt'), 'feature line\n');
  git(repo, 'commit', '-q', '-am', 'Feature work');
  git(repo, 'checkout', '-q', 'main');
  return repo;
}

// Graph mode's commit rows: subject and short hash.
const commitRows = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('section.pane button.srow')].map((row) => {
      const spans = row.querySelectorAll(':scope > span:last-child > span');
      return `${spans[1].firstElementChild.textContent} ${spans[0].textContent}`;
    }),
  );

const gitCommits = (repo) => git(repo, 'log', '--format=%h %s').trim().split('\n');

export const tests = [
  {
    name: 'staging, committing with Ctrl+Enter, checking out, a commit diff and a refused checkout agree with git',
    async run(sandbox) {
      const repo = makeRepo(sandbox);
      const app = await sandbox.launch();
      await app.passOnboarding();
      const { id } = await addProject(app, repo);
      await app.open(`/project/${id}`);
      await app.click('button.tab=Git');
      const chip = 'section.pane button.chip[aria-expanded]';
      await waitFor(() => app.text(chip), {
        accept: (t) => t?.includes('main'),
        what: 'the branch chip',
        expected: 'main',
      });
      await waitFor(() => commitCount(app), {
        accept: (t) => t === commitsLabel(gitCommits(repo).length),
        what: 'the commit count',
        expected: commitsLabel(gitCommits(repo).length),
      });

      writeFileSync(path.join(repo, 'a.txt'), 'alpha\nmore alpha\n');
      writeFileSync(path.join(repo, 'b.txt'), 'beta\nmore beta\n');
      await app.click('section.pane button[title="Refresh"]');
      await expectLists(app, repo, { staged: [], changes: ['M a.txt', 'M b.txt'] }, 'with two changed files');

      await app.click(rowButton('a.txt', 'Stage'));
      await expectLists(app, repo, { staged: ['M a.txt'], changes: ['M b.txt'] }, 'after staging a.txt');
      await app.click(button('Stage all'));
      await expectLists(app, repo, { staged: ['M a.txt', 'M b.txt'], changes: [] }, 'after Stage all');
      await app.click(rowButton('b.txt', 'Unstage'));
      await expectLists(app, repo, { staged: ['M a.txt'], changes: ['M b.txt'] }, 'after unstaging b.txt');

      const message = 'Change alpha text';
      await commitFromPanel(app, message, () => app.control('\uE007'));
      expectEqual(git(repo, 'log', '-1', '--format=%s').trim(), message, 'the commit git records');
      await expectLists(app, repo, { staged: [], changes: ['M b.txt'] }, 'after the commit');
      await waitFor(() => commitCount(app), {
        accept: (t) => t === commitsLabel(gitCommits(repo).length),
        what: 'the commit count after the commit',
        expected: commitsLabel(gitCommits(repo).length),
      });

      await app.click(button('Graph', 'seg'));
      const graph = await waitFor(() => commitRows(app), {
        accept: (rows) => rows.length > 0,
        what: 'the Graph list',
        expected: 'commits',
      });
      expectEqual(graph, gitCommits(repo), 'the Graph list against git log');
      expectTrue(graph[0].endsWith(message), 'the new commit is the newest', message, graph[0]);

      await checkoutFromChip(app, repo, 'feature');
      await waitFor(() => commitRows(app), {
        accept: (rows) => JSON.stringify(rows) === JSON.stringify(gitCommits(repo)),
        what: 'the Graph list follows the checkout',
        expected: JSON.stringify(gitCommits(repo)),
      });

      const sha = git(repo, 'rev-parse', 'HEAD').trim();
      await app.click('//button[contains(@class, "srow") and .//span[text()="Feature work"]]');
      const shown = await waitFor(() => diffPane(app), {
        accept: (d) => d?.commit,
        what: 'the commit diff',
        expected: 'a commit card',
      });
      expectEqual(git(repo, 'show', '--numstat', '--format=', sha), '1\t1\tshared.txt\n', "git's view of the commit");
      expectEqual(
        shown,
        {
          commit: `Feature work ${sha.slice(0, 9)}`,
          summary: '1 file changed +1 \u22121',
          files: [{ path: 'shared.txt', counts: 'M +1 \u22121', rows: ['del 1  one', 'add  1 feature line'] }],
        },
        'the commit in the diff pane',
      );
      await app.capture('git-graph-diff');

      await app.click(button('Status', 'seg'));
      await app.click('//div[@role="button" and contains(@class, "srow") and .//span[text()="b.txt"]]');
      const fileDiff = await waitFor(() => diffPane(app), {
        accept: (d) => d?.files[0]?.path === 'b.txt',
        what: 'the diff of b.txt',
        expected: 'a card for b.txt',
      });
      expectEqual(
        fileDiff,
        {
          commit: null,
          summary: '1 file changed +1',
          files: [{ path: 'b.txt', counts: 'M +1', rows: ['ctx 1 1 beta', 'add  2 more beta'] }],
        },
        'the working-tree diff of b.txt',
      );
      await app.capture('git-status-diff');

      // A change to a file that differs on main: git refuses to switch back.
      writeFileSync(path.join(repo, 'shared.txt'), 'mine\n');
      await app.click(button('main', 'chip'));
      const banner = await waitFor(() => app.text('section.pane [role="alert"]'), {
        what: 'the error banner',
        expected: "git's message",
      });
      const refusal = spawnSync('git', ['checkout', 'main'], { cwd: repo, encoding: 'utf8' });
      expectTrue(refusal.status !== 0, 'git refuses the checkout too', 'a failure', refusal);
      expectEqual(banner, refusal.stderr.trim(), "the banner against git's own message");
      expectEqual(git(repo, 'branch', '--show-current').trim(), 'feature', "git's HEAD after the refused checkout");
      await app.capture('git-refused-checkout');
    },
  },
];
