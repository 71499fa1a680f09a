// Things that hold a command until the test lets them go: a commit whose hook waits for a file, and
// commands started in the page without waiting for their answer.
import { chmodSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { commitFiles, git, newRepo } from './repos.mjs';

// A repository at `repo` with a staged change whose pre-commit hook, once it runs, makes
// `started` and waits for `release` to appear (both in `stateDir`).
export function repoWithHeldHook(repo, stateDir) {
  newRepo(repo);
  commitFiles(repo, { 'a.txt': 'one\n' }, 'First commit');
  writeFileSync(path.join(repo, 'a.txt'), 'two\n');
  git(repo, 'add', 'a.txt');
  const started = path.join(stateDir, 'hook-started');
  const release = path.join(stateDir, 'hook-release');
  const hook = path.join(repo, '.git', 'hooks', 'pre-commit');
  writeFileSync(hook, `#!/bin/sh\ntouch '${started}'\nwhile [ ! -e '${release}' ]; do sleep 0.05; done\n`);
  chmodSync(hook, 0o755);
  return { repo, started, release };
}

// Starts `cmd` in the page without waiting; its outcome lands in window.__e2e.pending[key].
export function startCommand(app, key, cmd, args) {
  return app.execute(
    function (k, name, payload) {
      const e2e = (window.__e2e ??= { logs: {} });
      e2e.pending ??= {};
      e2e.pending[k] = null;
      window.__DESK__.invoke(name, payload).then(
        (value) => (e2e.pending[k] = { ok: true, value }),
        (error) => (e2e.pending[k] = { ok: false, rejection: String(error) }),
      );
    },
    key,
    cmd,
    args,
  );
}

// What the command started as `key` answered: { ok, value } or { ok: false, rejection }; null while it runs.
export function pendingOutcome(app, key) {
  return app.execute((k) => JSON.stringify(window.__e2e?.pending?.[k] ?? null), key).then((t) => JSON.parse(t));
}
