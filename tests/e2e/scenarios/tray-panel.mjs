// The tray panel window, opened by the tray icon's Activate on the session bus: its lists, a stop
// control that ends both terminals of a session, and Quit, which ends every agent and the program.
import path from 'node:path';
import { xdotool } from '../lib/app.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { commandLine, markedPids } from '../lib/processes.mjs';
import { grabScreen, windowImage } from '../lib/x11.mjs';
import { activateTrayIcon } from '../lib/tray.mjs';
import { storedSession, storeRecords } from '../lib/records.mjs';

// Panel geometry in CSS pixels (320 × 460): the first session row's stop control and the footer's
// theme and quit buttons.
const FIRST_STOP = { x: 292, y: 100 };
const THEME_BUTTON = { x: 222, y: 435 };
const QUIT_BUTTON = { x: 294, y: 435 };
// A running session's row starts with a bar in its agent's colour (Claude's, per theme); other rows' bars
// are grey. The bars sit in the panel's left strip.
const CLAUDE = { dark: 0xffb65a, light: 0x794d16 };
const BAR_STRIP = 40;

// How many running-session bars the panel draws: no driver controls this window, so its pixels tell
// when its page has loaded, read the sessions and drawn pty_running's answer.
async function liveBars(sandbox, windowId, colour) {
  const image = await windowImage(sandbox.display, windowId);
  let bars = 0;
  let inBar = false;
  for (let y = 0; y < image.height; y++) {
    let hit = false;
    for (let x = 0; x < Math.min(BAR_STRIP, image.width) && !hit; x++) hit = image.pixel(x, y) === colour;
    if (hit && !inBar) bars++;
    inBar = hit;
  }
  return bars;
}

const drawsLiveBars = (sandbox, panel, theme, count, what) =>
  waitFor(() => liveBars(sandbox, panel, CLAUDE[theme]), {
    accept: (n) => n === count,
    what,
    expected: `${count} in the ${theme} theme`,
  });

const visibleWindows = (app) =>
  xdotool(app.sandbox, ['search', '--onlyvisible', '--pid', String(app.pid()), '--name', ''])
    .split('\n')
    .filter(Boolean)
    .map(Number);

function clickIn(app, windowId, { x, y }) {
  xdotool(app.sandbox, ['mousemove', '--window', String(windowId), String(x), String(y)]);
  xdotool(app.sandbox, ['click', '1']);
}

const session = (id, goal) => storedSession(id, 'p1', 'shop', goal);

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
      await storeRecords(app, {
        sessions: [
          session('first', 'tidy the cart'),
          session('second', 'write the docs'),
          session('old', 'an old stopped one'),
        ],
      });
      const claude = path.join(sandbox.bin, 'claude');
      for (const [id, program] of [
        ['first-agent', claude],
        ['first-shell', '/bin/sh'],
        ['second-agent', claude],
      ]) {
        const spawned = await app.spawnTerminal({ id, cwd: sandbox.home, program });
        expectEqual(spawned.ok, true, `spawning ${id}`);
      }
      await waitFor(() => liveAgents(sandbox), {
        accept: (pids) => pids.length === 2,
        what: 'two stand-in agents run',
        expected: 2,
      });

      const before = visibleWindows(app);
      activateTrayIcon(sandbox, 1000, 20);
      const panel = await waitFor(() => visibleWindows(app).find((id) => !before.includes(id)), {
        timeout: 10000,
        what: 'the tray panel window shows',
        expected: 'a new visible window',
      });
      await drawsLiveBars(sandbox, panel, 'dark', 2, 'the panel shows both running sessions');
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-dark.png'));
      clickIn(app, panel, THEME_BUTTON);
      await waitFor(async () => JSON.parse((await app.localStorage('vorn.prefs.v1')) ?? '{}').theme, {
        accept: (theme) => theme === 'light',
        what: 'the panel theme button stores the light theme',
        expected: 'light',
      });
      await drawsLiveBars(sandbox, panel, 'light', 2, 'the panel redrawn in the light theme');
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-light.png'));

      clickIn(app, panel, FIRST_STOP);
      await waitFor(() => app.invoke('pty_running'), {
        accept: (ids) => ids.length === 1 && ids[0] === 'second-agent',
        what: 'the stop control ends both terminals of the first session only',
        expected: '["second-agent"]',
      });
      expectEqual(await app.path(), '/', 'the stop control does not open the session');
      await drawsLiveBars(sandbox, panel, 'light', 1, "the panel's refresh after the stop shows one running session");
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'tray-panel-after-stop.png'));

      clickIn(app, panel, QUIT_BUTTON);
      const code = await sandbox.waitForExit(app.index, 15000);
      expectEqual(code, 0, 'the exit status after Quit');
      await waitFor(() => liveAgents(sandbox), {
        accept: (pids) => pids.length === 0,
        what: 'no agent is left',
        expected: 'none',
      });
      await app.close();
    },
  },
];
