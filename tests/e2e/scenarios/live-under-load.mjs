// Nothing a user does holds the program: a commit whose hook takes its time and a paste into a
// program that never reads leave every command answering; stopping terminals leaves nothing of their
// sessions running, background jobs included.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { pendingOutcome, repoWithHeldHook, startCommand } from '../lib/held.mjs';
import { commandLine, markedPids, waitUntil } from '../lib/processes.mjs';

// A terminal that streams a numbered line every 10 ms, steady enough that the page keeps up.
const STREAM = 'i=0; while :; do i=$((i+1)); echo "line $i"; sleep 0.01; done';

// Round trips of `pty_running` from the page, one after another; how many were answered. One that
// waited on git or on the paste would not answer while they wait.
function roundTrips(app, rounds) {
  return app.executeAsync(function (n, done) {
    let answered = 0;
    const next = (left) => {
      if (left === 0) return done(answered);
      window.__DESK__.invoke('pty_running', {}).then(() => {
        answered++;
        setTimeout(() => next(left - 1), 10);
      });
    };
    next(n);
  }, rounds);
}

// The session id of a live process, from /proc.
function sessionOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[3]);
  } catch {
    return 0;
  }
}

// Live processes of the sandbox in terminal session `sid`.
function inSession(sandbox, sid) {
  return markedPids(sandbox.tag).filter((pid) => sessionOf(pid) === sid);
}

export const tests = [
  {
    name: 'a commit whose hook runs on, and a 1 MiB paste into a program that never reads, hold no command back',
    async run(sandbox) {
      const { repo, started, release } = repoWithHeldHook(path.join(sandbox.home, 'work', 'hooked'), sandbox.home);
      const app = await sandbox.launch();
      expectEqual(
        await app.spawnTerminal({ id: 'flood', cwd: repo, program: '/bin/sh', args: ['-c', STREAM] }),
        { ok: true, value: null },
        'pty_spawn of a streaming terminal',
      );
      expectEqual(
        await app.spawnTerminal({ id: 'deaf', cwd: repo, program: '/bin/sleep', args: ['600'] }),
        { ok: true, value: null },
        'pty_spawn of a program that never reads',
      );

      await startCommand(app, 'commit', 'git_commit', { path: repo, message: 'Second commit' });
      await waitFor(() => existsSync(started), {
        accept: Boolean,
        timeout: 10000,
        what: 'the hook',
        expected: 'started',
      });
      const before = (await app.messages('flood')).length;
      expectEqual(await roundTrips(app, 20), 20, 'pty_running calls answered while the hook runs');
      const during = (await app.messages('flood')).length;
      expectTrue(during > before, 'the streaming terminal goes on during the hook', `more than ${before}`, during);
      expectEqual(await pendingOutcome(app, 'commit'), null, 'the commit is still running');

      const paste = ('x'.repeat(79) + '\n').repeat(13108);
      // The program never reads: a paste that waited on it would never answer.
      const pasted = await app.executeAsync(function (data, done) {
        window.__DESK__.invoke('pty_write', { id: 'deaf', data }).then(
          () => done('answered'),
          (error) => done(String(error)),
        );
      }, paste);
      expectEqual(pasted, 'answered', 'the paste into a program that never reads');
      expectEqual(await roundTrips(app, 10), 10, 'pty_running calls answered while the paste waits');

      writeFileSync(release, '');
      const committed = await waitFor(() => pendingOutcome(app, 'commit'), {
        accept: Boolean,
        timeout: 20000,
        what: 'the commit',
        expected: 'an answer once the hook ends',
      });
      expectTrue(committed.ok && /Second commit/.test(committed.value), 'the commit answer', 'git output', committed);

      expectEqual(await app.invoke('pty_write', { id: 'deaf', data: '\x03' }), null, 'Ctrl+C behind the paste');
      await waitFor(async () => (await app.messages('deaf')).some((m) => m.type === 'Exit'), {
        accept: Boolean,
        timeout: 5000,
        what: 'the program behind the paste',
        expected: 'ended by Ctrl+C',
      });
      expectEqual(await app.quit(), 0, 'the exit status after app_quit');
    },
  },
  {
    name: "pty_kill and app_quit leave nothing of a terminal's session, background jobs included",
    async run(sandbox) {
      const folder = path.join(sandbox.home, 'work', 'jobs');
      mkdirSync(folder, { recursive: true });
      const app = await sandbox.launch();
      const shells = ['k1-shell', 'q1-shell', 'q2-shell'];
      // Each shell leads its terminal's session, so its pid is the session id.
      const sessions = {};
      for (const id of shells) {
        expectEqual(
          await app.spawnTerminal({ id, cwd: folder, program: '/bin/bash', args: ['--norc', '--noprofile', '-i'] }),
          { ok: true, value: null },
          `pty_spawn ${id}`,
        );
        await app.invoke('pty_write', { id, data: 'sleep 7790 & sleep 7791\r' });
        sessions[id] = await waitFor(() => shellOf(sandbox, id), { what: `the shell of ${id}`, expected: 'its pid' });
        await waitFor(() => inSession(sandbox, sessions[id]).length, {
          accept: (n) => n === 3,
          what: `the jobs of ${id}`,
          expected: 'the shell and its two jobs',
        });
      }

      expectEqual(await app.invoke('pty_kill', { id: 'k1-shell' }), null, 'pty_kill');
      const killed = await waitUntil(() => inSession(sandbox, sessions['k1-shell']).length === 0, 30000);
      expectTrue(killed, 'pty_kill ends the whole session', 'nothing left', inSession(sandbox, sessions['k1-shell']));
      expectEqual(inSession(sandbox, sessions['q1-shell']).length, 3, 'the other sessions run on');

      expectEqual(await app.quit(), 0, 'the exit status after app_quit');
      for (const id of ['q1-shell', 'q2-shell']) {
        expectEqual(inSession(sandbox, sessions[id]), [], `${id}: processes left after the quit`);
      }
    },
  },
];

// The pid of the shell leading terminal `id`'s session, or 0.
function shellOf(sandbox, id) {
  for (const pid of markedPids(sandbox.tag)) {
    if (sessionOf(pid) !== pid || !commandLine(pid).startsWith('/bin/bash')) continue;
    try {
      const env = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
      if (env.includes(`VORN_SESSION_ID=${id}`)) return pid;
    } catch {
      // gone meanwhile
    }
  }
  return 0;
}
