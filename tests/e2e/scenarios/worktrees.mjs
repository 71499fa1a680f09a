// Sessions that run in worktrees of their own: two agents started from the composer, each in its own
// checkout on its own branch; the project page lists both and shows one in the Git tab; deleting a
// clean session removes its folder and keeps its branch, a changed one stays where it is.
import { existsSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deleteOpenSession, startFromComposer } from '../lib/composer.mjs';
import { expectEqual, expectMatch, expectTrue, waitFor } from '../lib/expect.mjs';
import { commandLine, markedPids } from '../lib/processes.mjs';
import { addProject } from '../lib/records.mjs';
import { commitFiles, git, newRepo } from '../lib/repos.mjs';
import { typeLine, waitForTerminal } from '../lib/terminal.mjs';

// Starts a session from the home page's composer; answers its id once its agent runs.
async function startSession(app, goal) {
  await app.open('/');
  await waitFor(() => app.text('button.composer-start'), {
    accept: (text) => text === 'Start in worktree',
    what: 'the composer offers a worktree',
    expected: 'Start in worktree',
  });
  const id = await startFromComposer(app, goal, 'button.composer-start');
  await waitForTerminal(app, new RegExp(`terminal: ${id}-agent`), `the agent of "${goal}" starts`);
  return id;
}

// The current folder of the agent running under a terminal id, read from the process itself.
function agentFolder(sandbox, terminal) {
  for (const pid of markedPids(sandbox.tag)) {
    if (!commandLine(pid).includes(`${sandbox.bin}/claude`)) continue;
    try {
      const env = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
      if (env.includes(`VORN_SESSION_ID=${terminal}`)) return readlinkSync(`/proc/${pid}/cwd`);
    } catch {
      // ended meanwhile
    }
  }
  return null;
}

const worktreePaths = (repo) =>
  git(repo, 'worktree', 'list', '--porcelain')
    .split('\n')
    .filter((line) => line.startsWith('worktree '))
    .map((line) => line.slice('worktree '.length));

async function deleteSession(app, id) {
  await app.open(`/session/${id}`);
  await deleteOpenSession(app);
}

export const tests = [
  {
    name: 'two sessions run in two worktrees on their own branches, shown on the project page; deleting removes only a clean one',
    timeout: 240000,
    async run(sandbox) {
      const repo = path.join(sandbox.home, 'work', 'my shop');
      newRepo(repo);
      commitFiles(repo, { 'README.md': 'shop\n' }, 'Base');
      // The user's own unsaved work, which no agent may see or touch.
      writeFileSync(path.join(repo, 'README.md'), 'shop, being edited by its owner\n');

      const app = await sandbox.launch();
      await app.passOnboarding();
      const { id: projectId } = await addProject(app, repo);
      await app.reload();

      const first = await startSession(app, 'write the first file');
      await typeLine(app, 'write from-first.txt');
      await waitForTerminal(app, /wrote: \[from-first\.txt\]/, 'the first agent writes its file');
      await app.capture('worktree-session');
      const second = await startSession(app, 'leave things as they are');

      const sessions = JSON.parse(await app.localStorage('vorn.sessions.v1'));
      const branchOf = (id) => sessions.find((s) => s.id === id).branch;
      const root = path.join(sandbox.home, '.local/share/dev.vornlabs.app.vorn/worktrees');
      const folders = {};
      for (const id of [first, second]) {
        expectMatch(branchOf(id), /^session\/[a-z]+-[a-z]+-[0-9a-z]+$/, 'the session branch');
        const folder = agentFolder(sandbox, `${id}-agent`);
        expectTrue(
          folder !== null && folder.startsWith(`${root}/my shop-`) && folder.endsWith(`/${branchOf(id)}`),
          'the agent runs in a worktree of the data folder named by project and branch',
          `${root}/my shop-<hash>/${branchOf(id)}`,
          folder,
        );
        folders[id] = folder;
        expectEqual(
          git(folder, 'rev-parse', '--abbrev-ref', 'HEAD').trim(),
          branchOf(id),
          'the worktree is on its branch',
        );
      }
      expectTrue(folders[first] !== folders[second], 'two sessions, two folders', 'different', folders);
      expectEqual(worktreePaths(repo).sort(), [repo, folders[first], folders[second]].sort(), 'git worktree list');
      const branches = git(repo, 'branch', '--format=%(refname:short)').split('\n').filter(Boolean);
      for (const id of [first, second])
        expectTrue(branches.includes(branchOf(id)), 'git branch lists it', branchOf(id), branches);

      expectTrue(
        existsSync(path.join(folders[first], 'from-first.txt')),
        'the file is in the first worktree',
        'present',
        'absent',
      );
      expectTrue(
        !existsSync(path.join(folders[second], 'from-first.txt')),
        'the second worktree lacks it',
        'absent',
        'present',
      );
      expectTrue(!existsSync(path.join(repo, 'from-first.txt')), 'the main checkout lacks it', 'absent', 'present');
      expectEqual(
        readFileSync(path.join(folders[second], 'README.md'), 'utf8'),
        'shop\n',
        'a worktree starts from the commit',
      );
      expectEqual(
        readFileSync(path.join(repo, 'README.md'), 'utf8'),
        'shop, being edited by its owner\n',
        'the user work stays',
      );

      await app.open(`/project/${projectId}`);
      const rowOf = (id) => `//aside//button[contains(@class, "rail-row") and .//span[text()="${branchOf(id)}"]]`;
      await app.click(rowOf(first));
      await waitFor(() => app.text('.worktree-head'), {
        accept: (text) => (text ?? '').includes(folders[first]) && (text ?? '').includes(branchOf(first)),
        what: 'the Git tab names the chosen worktree',
        expected: `${branchOf(first)} at ${folders[first]}`,
      });
      await waitFor(() => app.text('.git-list'), {
        accept: (text) => (text ?? '').includes('from-first.txt'),
        what: "the Git tab shows the worktree's change",
        expected: 'from-first.txt among the changes',
      });
      expectTrue(
        !(await app.text('.git-list')).includes('README.md'),
        "the main checkout's change is not shown",
        'absent',
        'present',
      );
      await app.capture('worktree-git-tab');
      await app.click('button*=Main checkout');
      await waitFor(() => app.text('.git-list'), {
        accept: (text) => (text ?? '').includes('README.md') && !(text ?? '').includes('from-first.txt'),
        what: 'back on the main checkout',
        expected: 'README.md changed, no from-first.txt',
      });

      await deleteSession(app, second);
      expectTrue(!existsSync(folders[second]), 'deleting a clean session removes its folder', 'gone', 'present');
      expectTrue(
        git(repo, 'branch', '--format=%(refname:short)').split('\n').includes(branchOf(second)),
        'its branch stays',
        branchOf(second),
        git(repo, 'branch'),
      );

      await deleteSession(app, first);
      await waitFor(() => app.text('[role="status"]'), {
        accept: (text) => (text ?? '').includes(folders[first]),
        what: 'the project page says where the changed worktree stays',
        expected: folders[first],
      });
      expectTrue(
        existsSync(path.join(folders[first], 'from-first.txt')),
        'a changed worktree is kept',
        'present',
        'gone',
      );
      expectEqual(worktreePaths(repo).sort(), [repo, folders[first]].sort(), 'git worktree list after the deletions');
    },
  },
];
