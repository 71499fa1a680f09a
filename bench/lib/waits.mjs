// Answers while something waits: a git call on one repository while a commit hook holds another's
// commit, and calls while a big paste waits on a program that does not read, each beside the same
// call with nothing waiting; and a key typed into a shell after a return to its session page, beside
// the same key on a page that was not left.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { waitFor } from '../../tests/e2e/lib/expect.mjs';
import { openScriptedSession } from '../../tests/e2e/lib/flood.mjs';
import { git } from '../../tests/e2e/lib/gitPanel.mjs';
import { pendingOutcome, repoWithHeldHook, startCommand } from '../../tests/e2e/lib/held.mjs';
import { sleep } from '../../tests/e2e/lib/processes.mjs';
import { HOST, leaveAndReturn, waitForTerminal, watchKeyEcho } from '../../tests/e2e/lib/terminal.mjs';
import { median } from './figures.mjs';
import { meanCall } from './page.mjs';

const GIT_CALLS = 50;
const TRIPS = 500;
const PASTE = ('x'.repeat(79) + '\n').repeat(13108); // 1 MiB in lines of 80

// A repository of 200 files in 10 folders, 20 of them changed.
function plainRepo(repo) {
  mkdirSync(repo, { recursive: true });
  git(repo, 'init', '-q', '-b', 'main');
  for (let d = 0; d < 10; d++) {
    mkdirSync(path.join(repo, `d${d}`), { recursive: true });
    for (let f = 0; f < 20; f++) writeFileSync(path.join(repo, `d${d}`, `f${f}.txt`), `file ${d}/${f}\n`);
  }
  git(repo, 'add', '-A');
  git(repo, 'commit', '-q', '-m', 'Files');
  for (let d = 0; d < 10; d++)
    for (let f = 0; f < 2; f++) writeFileSync(path.join(repo, `d${d}`, `f${f}.txt`), 'changed\n');
  return repo;
}

export async function heldCommands(sandbox, { env, log, row, fmt }) {
  const work = path.join(sandbox.home, 'work');
  const held = repoWithHeldHook(path.join(work, 'held'), sandbox.home);
  const other = plainRepo(path.join(work, 'other'));
  const app = await sandbox.launch({ env });
  try {
    await app.passOnboarding();
    log('waits: git_status with nothing held');
    const plain = await meanCall(app, GIT_CALLS, 'git_status', { path: other });
    await startCommand(app, 'commit', 'git_commit', { path: held.repo, message: 'Held commit' });
    await waitFor(() => existsSync(held.started), { what: 'the commit hook', expected: 'started' });
    log("waits: git_status while a hook holds another repository's commit");
    const during = await meanCall(app, GIT_CALLS, 'git_status', { path: other });
    const stillHeld = (await pendingOutcome(app, 'commit')) === null;
    writeFileSync(held.release, '');
    const committed = await waitFor(() => pendingOutcome(app, 'commit'), {
      what: 'the held commit',
      expected: 'an answer once its hook ends',
    });
    if (!stillHeld || !committed.ok) throw new Error(`the held commit: ${JSON.stringify(committed)}`);
    row(
      '11 waits',
      `git_status of a repository of 200 files, 20 changed, while a commit hook holds another repository's commit, mean of ${GIT_CALLS}`,
      `${fmt(during, 2)} ms`,
      'the same with nothing held',
      `${fmt(plain, 2)} ms`,
      during / plain,
      '—',
      null,
    );

    log('waits: pty_running and a one-byte write with nothing waiting');
    const idle = await meanCall(app, TRIPS);
    const spawned = await app.spawnTerminal({ id: 'deaf', cwd: work, program: '/bin/sleep', args: ['600'] });
    if (!spawned.ok) throw new Error(`pty_spawn failed: ${JSON.stringify(spawned.error)}`);
    const oneByte = await meanCall(app, 20, 'pty_write', { id: 'deaf', data: 'k' });
    log('waits: a 1 MiB paste into a program that does not read, and calls behind it');
    const pasted = await app.executeAsync(function (data, done) {
      const start = performance.now();
      window.__DESK__.invoke('pty_write', { id: 'deaf', data }).then(
        () => done({ ms: performance.now() - start }),
        (error) => done({ error: String(error) }),
      );
    }, PASTE);
    if (pasted.error) throw new Error(`the paste: ${pasted.error}`);
    const behind = await meanCall(app, TRIPS);
    await app.invoke('pty_kill', { id: 'deaf' });
    row(
      '11 waits',
      `${TRIPS} pty_running while a 1 MiB paste waits on a program that does not read, mean`,
      `${fmt(behind, 3)} ms`,
      'the same with nothing waiting',
      `${fmt(idle, 3)} ms`,
      behind / idle,
      '—',
      null,
    );
    row(
      '11 waits',
      'the 1 MiB paste itself, to its answer',
      `${fmt(pasted.ms, 1)} ms`,
      'a one-byte pty_write to the same program, mean of 20',
      `${fmt(oneByte, 2)} ms`,
      pasted.ms / oneByte,
      '—',
      null,
    );
  } finally {
    await app.close();
  }
}

// The session's agent is an interactive shell, whose prompt echoes what is typed.
const SHELL = "#!/bin/sh\nexport PS1='shell> '\nexec /bin/bash --norc --noprofile -i\n";
const ROUNDS = 9;

// Milliseconds from the key's press in the page to the first parsed output that shows it after the
// prompt; then the line is run, and its answer waited for, so the next key starts on a new prompt.
async function keyEcho(app, id, key) {
  await app.click(HOST);
  await watchKeyEcho(app, `shell> ${key}`);
  await app.typeKeys(key);
  const took = await waitFor(() => app.execute(() => window.__echo.took), {
    accept: (ms) => typeof ms === 'number',
    what: `the echo of ${key}`,
    expected: 'the key after the prompt',
  });
  await app.invoke('pty_write', { id, data: '\r' });
  await waitForTerminal(app, new RegExp(`${key}: command not found`), `the line ${key} run`, 60000);
  return took;
}

export async function echoAfterReturn(sandbox, { env, log, row, fmt }) {
  log('waits: key echo in a shell, on the page and after a return to it');
  const { app, id, route } = await openScriptedSession(sandbox, SHELL, { launch: { env } });
  try {
    await waitForTerminal(app, /shell>$/, 'the shell prompt', 60000);
    const stayed = [];
    const returned = [];
    // One letter a key, each once, so the echo looked for is never an earlier line's.
    const letters = 'abcdefghijklmnopqrstuvwxyz';
    for (let i = 0; i < ROUNDS; i++) {
      await sleep(1200);
      stayed.push(await keyEcho(app, id, letters[2 * i]));
      await leaveAndReturn(app, route, 1200);
      await waitFor(() => app.execute((host) => Boolean(document.querySelector(host)?.terminal), HOST), {
        what: 'the terminal after the return',
        expected: 'mounted',
      });
      returned.push(await keyEcho(app, id, letters[2 * i + 1]));
    }
    const after = median(returned);
    const before = median(stayed);
    row(
      '11 waits',
      `a key typed into a shell to its echo parsed in the page, right after a return to its session page, median of ${ROUNDS}`,
      `${fmt(after, 0)} ms`,
      'the same key on the page not left',
      `${fmt(before, 0)} ms`,
      before > 0 ? after / before : null,
      '—',
      null,
    );
  } finally {
    await app.close();
  }
}
