// The tray panel window, opened by the tray icon's Activate on the session bus: its lists, a stop
// control that ends both terminals of a session, and Quit, which ends every agent and the program.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { xdotool } from '../lib/app.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { commandLine, markedPids, sleep } from '../lib/processes.mjs';
import { grabScreen } from '../lib/x11.mjs';

// Panel geometry in CSS pixels (320 × 460): the first session row's stop control and the footer's
// theme and quit buttons.
const FIRST_STOP = { x: 292, y: 100 };
const THEME_BUTTON = { x: 222, y: 435 };
const QUIT_BUTTON = { x: 294, y: 435 };

function gdbus(sandbox, args) {
  return execFileSync('gdbus', ['call', '--session', ...args], { env: sandbox.env(), encoding: 'utf8' });
}

function activateTrayIcon(sandbox, x, y) {
  const names = gdbus(sandbox, [
    '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.ListNames',
  ]);
  const item = /org\.kde\.StatusNotifierItem-\d+-\d+/.exec(names)?.[0];
  expectTrue(item, 'the tray icon is on the bus', 'a StatusNotifierItem name', names);
  gdbus(sandbox, [
    '--dest', item, '--object-path', '/StatusNotifierItem', '--method', 'org.kde.StatusNotifierItem.Activate', String(x), String(y),
  ]);
}

const visibleWindows = (app) =>
  xdotool(app.sandbox, ['search', '--onlyvisible', '--pid', String(app.pid()), '--name', ''])
    .split('\n')
    .filter(Boolean)
    .map(Number);

function clickIn(app, windowId, { x, y }) {
  xdotool(app.sandbox, ['mousemove', '--window', String(windowId), String(x), String(y)]);
  xdotool(app.sandbox, ['click', '1']);
}

const session = (id, goal) => ({
  id, projectId: 'p1', projectName: 'shop', goal, agent: 'claude', worktree: false, branch: 'main', state: 'queued', createdAt: Date.now(),
});

// Live stand-in agents of this sandbox (the stand-ins are shell scripts, so match the script path).
const liveAgents = (sandbox) =>
  markedPids(sandbox.tag).filter((pid) => commandLine(pid).includes(path.join(sandbox.bin, 'claude')));

export const tests = [
  {
    name: 'the tray panel stops a session with both its terminals, and Quit stops every agent and exits 0',
    timeout: 150000,
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.execute((list) => localStorage.setItem('vorn.sessions.v1', JSON.stringify(list)), [
        session('first', 'tidy the cart'),
        session('second', 'write the docs'),
        session('old', 'an old stopped one'),
      ]);
      const claude = path.join(sandbox.bin, 'claude');
      for (const [id, program] of [['first-agent', claude], ['first-shell', '/bin/sh'], ['second-agent', claude]]) {
        const spawned = await app.spawnTerminal({ id, cwd: sandbox.home, program });
        expectEqual(spawned.ok, true, `spawning ${id}`);
      }
      await waitFor(() => liveAgents(sandbox), { accept: (pids) => pids.length === 2, what: 'two stand-in agents run', expected: 2 });

      const before = visibleWindows(app);
      activateTrayIcon(sandbox, 1000, 20);
      const panel = await waitFor(() => visibleWindows(app).find((id) => !before.includes(id)), {
        timeout: 10000,
        what: 'the tray panel window shows',
        expected: 'a new visible window',
      });
      await sleep(1500); // its page loads and asks which terminals run
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-dark.png'));
      clickIn(app, panel, THEME_BUTTON);
      await sleep(500);
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-light.png'));
      const prefs = JSON.parse((await app.localStorage('vorn.prefs.v1')) ?? '{}');
      expectEqual(prefs.theme, 'light', 'the panel theme button stores the light theme');

      clickIn(app, panel, FIRST_STOP);
      await waitFor(() => app.invoke('pty_running'), {
        accept: (ids) => ids.length === 1 && ids[0] === 'second-agent',
        what: 'the stop control ends both terminals of the first session only',
        expected: '["second-agent"]',
      });
      expectEqual(await app.path(), '/', 'the stop control does not open the session');
      await sleep(800); // the panel's refresh 300 ms after the stop
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-after-stop.png'));

      clickIn(app, panel, QUIT_BUTTON);
      const code = await sandbox.waitForExit(app.index, 15000);
      expectEqual(code, 0, 'the exit status after Quit');
      await waitFor(() => liveAgents(sandbox), { accept: (pids) => pids.length === 0, what: 'no agent is left', expected: 'none' });
      await app.close();
    },
  },
];
