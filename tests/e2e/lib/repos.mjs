// Folders and repositories for scenarios, made with git itself before the program sees them.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

export const IDENTITY = {
  GIT_AUTHOR_NAME: 'Ada Tester',
  GIT_AUTHOR_EMAIL: 'ada@example.com',
  GIT_COMMITTER_NAME: 'Ada Tester',
  GIT_COMMITTER_EMAIL: 'ada@example.com',
};

export function git(dir, ...args) {
  return execFileSync('git', args, { cwd: dir, encoding: 'utf8', env: { ...process.env, ...IDENTITY } });
}

// ~/work/NAME of the sandbox: an empty repository on `branch`.
export function gitFolder(sandbox, name, branch = 'main') {
  const folder = path.join(sandbox.home, 'work', name);
  mkdirSync(folder, { recursive: true });
  git(folder, 'init', '-q', '-b', branch);
  return folder;
}

// An empty repository at `repo` on main. The program's git runs with the sandbox's environment, so
// the identity its commits need lives in the repository.
export function newRepo(repo) {
  mkdirSync(repo, { recursive: true });
  git(repo, 'init', '-q', '-b', 'main');
  git(repo, 'config', 'user.name', 'Ada Tester');
  git(repo, 'config', 'user.email', 'ada@example.com');
  return repo;
}

export function writeFile(repo, rel, text) {
  mkdirSync(path.dirname(path.join(repo, rel)), { recursive: true });
  writeFileSync(path.join(repo, rel), text);
}

// Writes `files` (path in the repository → text) and commits them, and only them, as `message`.
export function commitFiles(repo, files, message) {
  for (const [rel, text] of Object.entries(files)) writeFile(repo, rel, text);
  git(repo, 'add', '--', ...Object.keys(files));
  git(repo, 'commit', '-q', '-m', message);
}
