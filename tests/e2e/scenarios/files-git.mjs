// File and git commands from the page on a real repository, checked against what git and the file
// system themselves say.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync, readFileSync, lstatSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storeRecords } from '../lib/records.mjs';

const SKIPPED = new Set(['.git', 'node_modules', 'build', 'dist']);

function git(dir, ...args) {
  return execFileSync('git', args, {
    cwd: dir,
    encoding: 'utf8',
    env: {
      ...process.env,
      GIT_AUTHOR_NAME: 'Ada Tester',
      GIT_AUTHOR_EMAIL: 'ada@example.com',
      GIT_COMMITTER_NAME: 'Ada Tester',
      GIT_COMMITTER_EMAIL: 'ada@example.com',
    },
  });
}

function makeRepo(sandbox) {
  const repo = path.join(sandbox.home, 'work', 'shop');
  mkdirSync(path.join(repo, 'src'), { recursive: true });
  mkdirSync(path.join(repo, 'Docs'));
  mkdirSync(path.join(repo, 'node_modules', 'dep'), { recursive: true });
  writeFileSync(path.join(repo, 'README.md'), '# Shop\n');
  writeFileSync(path.join(repo, 'src', 'cart.ts'), 'export const total = 0;\n');
  writeFileSync(path.join(repo, '.env'), 'KEY=1\n');
  writeFileSync(path.join(repo, 'b.txt'), 'b\n');
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ada Tester');
  git(repo, 'config', 'user.email', 'ada@example.com');
  git(repo, 'add', 'README.md', 'src');
  git(repo, 'commit', '-q', '-m', 'First commit');
  return repo;
}

// The listing as the file system has it: skipped names out, folders first, then by lower-cased name.
function expectedListing(root, rel) {
  const dir = path.join(root, rel);
  return readdirSync(dir)
    .filter((name) => !SKIPPED.has(name))
    .map((name) => {
      const stat = lstatSync(path.join(dir, name));
      return { name, path: rel ? `${rel}/${name}` : name, is_dir: stat.isDirectory(), size: stat.size };
    })
    .sort((a, b) =>
      a.is_dir !== b.is_dir ? (a.is_dir ? -1 : 1) : a.name.toLowerCase() < b.name.toLowerCase() ? -1 : 1,
    );
}

// git's own view of the changes, as the records the command gives.
function expectedChanges(repo) {
  return git(repo, 'status', '--porcelain=v2', '--untracked-files=all')
    .split('\n')
    .filter(Boolean)
    .map((line) => {
      if (line.startsWith('? ')) return { path: line.slice(2), status: '??', staged: false, unstaged: true };
      const xy = line.split(' ')[1];
      return { path: line.split(' ').slice(8).join(' '), status: xy, staged: xy[0] !== '.', unstaged: xy[1] !== '.' };
    });
}

export const tests = [
  {
    name: 'listing, reading and writing files below a project, and refusing what lies outside',
    async run(sandbox) {
      const repo = makeRepo(sandbox);
      writeFileSync(path.join(sandbox.home, 'work', 'secret.txt'), 'not yours\n');
      const app = await sandbox.launch();

      expectEqual(await app.invoke('list_dir', { path: repo }), expectedListing(repo, ''), 'list_dir of the root');
      expectEqual(
        await app.invoke('list_dir', { path: repo, rel: 'src' }),
        expectedListing(repo, 'src'),
        'list_dir of src',
      );
      expectEqual(
        await app.invoke('read_file', { path: repo, rel: 'src/cart.ts' }),
        {
          path: 'src/cart.ts',
          text: 'export const total = 0;\n',
          lines: 1,
          truncated: false,
          language: 'typescript',
          utf8: true,
          cut_lines: 0,
        },
        'read_file of src/cart.ts',
      );
      const text = '# Shop\n\nNow with a cart.\n';
      expectEqual(await app.invoke('write_file', { path: repo, rel: 'README.md', text }), null, 'write_file');
      expectEqual(readFileSync(path.join(repo, 'README.md'), 'utf8'), text, 'README.md on disk after write_file');
      expectEqual((await app.invoke('read_file', { path: repo, rel: 'README.md' })).lines, 3, 'lines read back');

      const refusals = [
        ['read_file', { path: repo, rel: '../secret.txt' }, 'path escapes the project root'],
        ['write_file', { path: repo, rel: '../secret.txt', text: 'x' }, 'path escapes the project root'],
        ['write_file', { path: repo, rel: 'new.txt', text: 'x' }, 'no such path: new.txt'],
        ['read_file', { path: repo, rel: 'src' }, 'that is a directory'],
      ];
      for (const [command, args, rejection] of refusals) {
        expectEqual(await app.settle(command, args), { ok: false, rejection }, `${command} of ${args.rel}`);
      }
      expectEqual(
        readFileSync(path.join(sandbox.home, 'work', 'secret.txt'), 'utf8'),
        'not yours\n',
        'the file outside',
      );
    },
  },
  {
    name: 'status, staging, committing and the log agree with git',
    async run(sandbox) {
      const repo = makeRepo(sandbox);
      writeFileSync(path.join(repo, 'README.md'), '# Shop\n\nChanged.\n');
      writeFileSync(path.join(repo, 'src', 'new.ts'), 'export {};\n');
      const app = await sandbox.launch();

      const status = await app.invoke('git_status', { path: repo });
      expectEqual(
        status,
        { branch: 'main', upstream: null, ahead: 0, behind: 0, gone: false, changes: expectedChanges(repo) },
        'git_status of a changed repository',
      );
      expectEqual(status.changes.map((c) => c.status).sort(), ['.M', '??', '??', '??'], 'the kinds of change');

      expectEqual(await app.invoke('git_stage', { path: repo, files: ['README.md', 'src/new.ts'] }), null, 'git_stage');
      const staged = await app.invoke('git_status', { path: repo });
      expectEqual(staged.changes, expectedChanges(repo), 'git_status after staging');
      expectEqual(
        git(repo, 'diff', '--cached', '--name-status'),
        'M\tREADME.md\nA\tsrc/new.ts\n',
        'what git has staged',
      );

      expectEqual(
        await app.settle('git_commit', { path: repo, message: '  \n ' }),
        { ok: false, rejection: 'commit message is empty' },
        'a blank commit message',
      );
      const out = await app.invoke('git_commit', { path: repo, message: 'Add the cart notes' });
      expectTrue(out.includes('Add the cart notes'), 'git_commit answers git output', 'text naming the commit', out);
      expectEqual(git(repo, 'log', '-1', '--format=%s'), 'Add the cart notes\n', 'the commit git records');

      const log = await app.invoke('git_log', { path: repo, limit: 5 });
      const fromGit = git(repo, 'log', '-5', '--format=%H%x1f%h%x1f%s%x1f%an%x1f%at')
        .trim()
        .split('\n')
        .map((line) => {
          const [sha, short, subject, author, at] = line.split('\x1f');
          return { sha, short, subject, author, timestamp: Number(at) };
        });
      expectEqual(
        log.map(({ refs, ...rest }) => rest),
        fromGit,
        'git_log against git log',
      );
      expectTrue(log[0].refs.includes('main'), 'the refs of the newest commit', 'including main', log[0].refs);
      expectEqual(await app.invoke('git_log', { path: repo, limit: 0 }), [], 'git_log with limit 0');

      const notRepo = path.join(sandbox.home, 'plain');
      mkdirSync(notRepo);
      const failed = await app.settle('git_status', { path: notRepo });
      expectTrue(
        !failed.ok && /not a git repository/.test(failed.rejection),
        'git_status outside a repository',
        "git's message",
        failed,
      );

      // the project page over the same repository, for the screenshots
      const info = await app.invoke('inspect_project', { path: repo });
      await app.passOnboarding();
      const project = storedProject(info);
      await storeRecords(app, { projects: [project] });
      const { id } = project;
      await app.open(`/project/${id}`);
      await waitFor(() => app.execute(() => document.querySelector('main')?.textContent ?? ''), {
        accept: (t) => t.includes('shop'),
        what: 'the project page',
        expected: 'a page naming the project',
      });
      await app.capture('project');
    },
  },
];
