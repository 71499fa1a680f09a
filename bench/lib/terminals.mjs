// Terminals the page does not show: the window's calls while 32 of them flood, read slowly (as the
// page asks when no view shows them) and, as today's figure, at full speed; the time to show a
// session with a long history; and the memory of eight sessions' kept emulators.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { sleep } from '../../tests/e2e/lib/processes.mjs';
import { inPage } from './inPage.mjs';
import { meanCall } from './page.mjs';
import { openScriptedSession } from '../../tests/e2e/lib/flood.mjs';
import { storedSession } from '../../tests/e2e/lib/records.mjs';
import { HOST, waitForTerminal } from '../../tests/e2e/lib/terminal.mjs';
import { programFootprint } from '../../tests/e2e/lib/usage.mjs';

const FLOOD = 'while :; do echo "flood line that fills the terminal as fast as it is read, over and over"; done';

// pty_spawn with a channel that only counts what it is given.
function spawnCounted(app, id, script) {
  return app.executeAsync(
    function (spawn, done) {
      const counts = (window.__benchCounts ??= {});
      counts[spawn.id] = 0;
      const channel = window.__DESK__.channel((message) => {
        if (message.type === 'Data') counts[spawn.id] += message.b64.length;
      });
      window.__DESK__.invoke('pty_spawn', JSON.parse(JSON.stringify({ ...spawn, onEvent: channel }))).then(
        () => done(null),
        (error) => done(String(error)),
      );
    },
    { id, cwd: '/', program: '/bin/sh', args: ['-c', script], cols: 120, rows: 40 },
  );
}

const killAll = (app, ids) => Promise.all(ids.map((id) => app.invoke('pty_kill', { id })));

export async function hiddenTerminals(sandbox, { env, log, row, fmt }) {
  const app = await sandbox.launch({ env });
  try {
    await app.passOnboarding();
    log('terminals: pty_running idle');
    const idle = await meanCall(app, 500);

    const floods = Array.from({ length: 32 }, (_, i) => `bench-hidden-${i}`);
    for (const id of floods) {
      const failed = await spawnCounted(app, id, FLOOD);
      if (failed) throw new Error(`pty_spawn failed: ${failed}`);
    }
    await sleep(2000);
    log('terminals: pty_running beside 32 floods read at full speed');
    const watched = await meanCall(app, 50);
    for (const id of floods) await app.invoke('pty_watch', { id, watched: false });
    await sleep(2000);
    log('terminals: pty_running beside 32 floods nobody watches');
    const unwatched = await meanCall(app, 500);
    await killAll(app, floods);
    row(
      '10 terminals',
      '500 pty_running beside 32 flooding terminals nobody watches, mean',
      `${fmt(unwatched, 3)} ms`,
      'the same with no terminal',
      `${fmt(idle, 3)} ms`,
      unwatched / idle,
      '≤ 3 × idle',
      unwatched <= 3 * idle,
    );
    row(
      '10 terminals',
      '50 of them beside the same 32 floods read at full speed, as before unwatched terminals were paced',
      `${fmt(watched, 3)} ms`,
      'the same with no terminal',
      `${fmt(idle, 3)} ms`,
      watched / idle,
      '—',
      null,
    );
  } finally {
    await app.close();
  }
}

const TEN_THOUSAND = `#!/bin/sh
i=1
while [ $i -le 10000 ]; do echo "line $i of the history"; i=$((i+1)); done
exec sleep 600
`;

// Waits only guard a hang: a loaded machine may take minutes where an idle one takes a second.
const HANG_MS = 600000;

// Milliseconds from the route change to the first frame after `ready(host)` holds in the page, median
// of five. With `reload` the page is loaded anew before each, so nothing of the terminal is kept in it.
// `ready` goes into the script text handed to the driver.
async function timeShow(app, route, ready, { reload = false } = {}) {
  const times = [];
  for (let i = 0; i < 5; i++) {
    await app.navigate('/');
    await app.waitForPath('/');
    if (reload) await app.reload();
    await sleep(500);
    const ms = await inPage(
      app,
      `(ui, a) =>
        new Promise((resolve, reject) => {
          const isReady = ${ready};
          const start = performance.now();
          window.dispatchEvent(new CustomEvent('vorn:navigate', { detail: a.route }));
          const check = () => {
            if (isReady(a.host)) requestAnimationFrame(() => resolve(performance.now() - start));
            else if (performance.now() - start > a.hangMs) reject(new Error('not shown: ' + isReady));
            else requestAnimationFrame(check);
          };
          check();
        })`,
      { route, host: HOST, hangMs: HANG_MS },
    );
    times.push(ms);
  }
  return times.sort((a, b) => a - b)[2];
}

// The terminal shows the last line of its history.
const LAST_LINE = (host) => {
  const b = document.querySelector(host)?.terminal?.buffer.active;
  if (!b) return false;
  for (let y = b.length - 1; y >= Math.max(0, b.length - 60); y--)
    if ((b.getLine(y)?.translateToString(true) ?? '').startsWith('line 10000 ')) return true;
  return false;
};

export async function showHistory(sandbox, { env, log, row, fmt }) {
  log('terminals: showing a session with 10,000 lines of history');
  const { app, route } = await openScriptedSession(sandbox, TEN_THOUSAND, { launch: { env } });
  try {
    await waitForTerminal(app, /line 10000 of the history/, 'the history is printed', 60000);
    const kept = await timeShow(app, route, LAST_LINE);
    const reloaded = await timeShow(app, route, LAST_LINE, { reload: true });
    const floor = await timeShow(app, '/sessions', () => location.pathname === '/sessions');
    row(
      '10 terminals',
      'show a session whose terminal holds 10,000 lines, its emulator kept in the page',
      `${fmt(kept, 0)} ms`,
      'the sessions page shown the same way',
      `${fmt(floor, 0)} ms`,
      kept / floor,
      '—',
      null,
    );
    row(
      '10 terminals',
      'the same after a reload of the page: the native history parsed into a new emulator',
      `${fmt(reloaded, 0)} ms`,
      'the sessions page shown the same way',
      `${fmt(floor, 0)} ms`,
      reloaded / floor,
      '—',
      null,
    );
  } finally {
    await app.close();
  }
}

// Eight sessions whose agents each printed 10,000 lines, every one opened once, so that the page
// keeps eight full emulators; against it, the same page once seven of them are stopped (their
// emulators given back), which is what one view kept before.
export async function keptEmulators(sandbox, { env, log, row, fmt }) {
  log('terminals: memory of 8 kept emulators with full scrollback');
  sandbox.writeProgram('claude', TEN_THOUSAND);
  const folder = path.join(sandbox.home, 'work', 'kept');
  mkdirSync(folder, { recursive: true });
  const app = await sandbox.launch({ env });
  try {
    await app.passOnboarding();
    const info = await app.invoke('inspect_project', { path: folder });
    const ids = Array.from({ length: 8 }, (_, i) => `kept-${i}`);
    await app.execute(
      (project, sessions) => {
        localStorage.setItem('vorn.projects.v1', JSON.stringify([project]));
        localStorage.setItem('vorn.sessions.v1', JSON.stringify(sessions));
      },
      { ...info, id: 'p1', addedAt: Date.now() },
      ids.map((id) => storedSession(id, 'p1', info.name, id)),
    );
    await app.reload();
    await sleep(2000);
    const idle = programFootprint(app.pid());
    for (const id of ids) {
      await app.navigate(`/session/${id}`);
      await waitForTerminal(app, /line 10000 of the history/, `session ${id} prints its history`, 60000);
    }
    await app.navigate('/');
    await sleep(3000);
    const eight = programFootprint(app.pid());
    for (const id of ids.slice(1)) await app.invoke('pty_kill', { id: `${id}-agent` });
    await sleep(3000);
    const one = programFootprint(app.pid());
    row(
      '10 terminals',
      `8 sessions of 10,000 lines each kept in the page, over the idle page (${fmt(idle / 1024, 0)} MiB), as if alone`,
      `+${fmt((eight - idle) / 1024, 0)} MiB`,
      'one such session, the other seven stopped (what the shown view alone kept before)',
      `+${fmt((one - idle) / 1024, 0)} MiB`,
      null,
      '—',
      null,
    );
  } finally {
    await app.close();
  }
}
