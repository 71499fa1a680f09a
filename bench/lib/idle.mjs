// What the program costs while nothing on screen changes: CPU per screen, each held still for a
// while, from the welcome flow to four idle agents behind a hidden main window, and memory then.
import { existsSync, mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { sleep } from '../../tests/e2e/lib/processes.mjs';
import { waitFor } from '../../tests/e2e/lib/expect.mjs';
import { xdotool } from '../../tests/e2e/lib/app.mjs';
import { activateTrayIcon } from '../../tests/e2e/lib/tray.mjs';
import { takeFocus } from '../../tests/e2e/lib/x11.mjs';
import { storedSession } from '../../tests/e2e/lib/records.mjs';
import { programCpu, programPss } from '../../tests/e2e/lib/usage.mjs';

// Screens settle (page load, transitions, the first tile poll) before the clock starts.
const SETTLE_MS = 2500;
// Waits only guard a hang: composited on a loaded machine a screen may take minutes to come.
const HANG_MS = 300000;

// A route of the main window, waited for as long as the machine needs.
async function openRoute(app, route) {
  const base = await app.execute(() => `${location.protocol}//${location.host}`);
  await app.browser.navigateTo(`${base}${route}`);
  await app.ready(HANG_MS);
}

const terminalText = (app) =>
  app.execute(() => {
    const term = document.querySelector('[data-testid="terminal-host"]')?.terminal;
    if (!term) return '';
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i)?.translateToString(true) ?? '');
    return lines.join('\n');
  });

// The keyboard focus on the main window, or away on a window of another client (as when another
// program's window is in front); there is no window manager to do it. Waits until the page sees it.
let giveBack = null;
async function focusMain(sandbox, app, focused) {
  if (focused) {
    await giveBack?.();
    giveBack = null;
  } else if (!giveBack) {
    giveBack = await takeFocus(sandbox.display);
  }
  const target = String(await app.windowId());
  await waitFor(
    () => {
      if (focused) xdotool(sandbox, ['windowfocus', target]);
      return app.execute(() => document.hasFocus());
    },
    {
      accept: (has) => has === focused,
      timeout: HANG_MS,
      what: `the main window ${focused ? 'focused' : 'unfocused'}`,
    },
  );
}

// What one update of the page costs here, whatever it changes: the settings page with every animation
// stopped, still and then with the live pod's 6 px dot switched between two opacities by a timer
// (UPDATES_PER_S a second). Milliseconds of CPU (program and WebKit) per update.
const UPDATES_PER_S = 10;

async function updateCost(app, seconds, log) {
  await app.execute(() => {
    const style = document.createElement('style');
    style.id = 'bench-still';
    style.textContent = '*, *::before, *::after { animation: none !important; transition: none !important; }';
    document.head.append(style);
  });
  await sleep(SETTLE_MS);
  const still = await programCpu(app.pid(), seconds * 1000);
  await app.execute((rate) => {
    const dot = document.querySelector('.livepod .pulse');
    window.__benchToggle = setInterval(() => {
      dot.style.opacity = dot.style.opacity === '0.5' ? '1' : '0.5';
    }, 1000 / rate);
  }, UPDATES_PER_S);
  await sleep(SETTLE_MS);
  const toggled = await programCpu(app.pid(), seconds * 1000);
  await app.execute(() => {
    clearInterval(window.__benchToggle);
    document.getElementById('bench-still')?.remove();
    document.querySelector('.livepod .pulse')?.style.removeProperty('opacity');
  });
  // One percent of a core is 10 ms of CPU a second.
  const ms = ((toggled.percent - still.percent) * 10) / UPDATES_PER_S;
  log(
    `one page update: ${ms.toFixed(2)} ms (still ${still.percent.toFixed(1)} %, toggled ${toggled.percent.toFixed(1)} %)`,
  );
  return { ms, still: still.percent, toggled: toggled.percent, rate: UPDATES_PER_S };
}

// Runs the screens in order in one program and measures each for `seconds` once it has settled;
// each result carries its target, a share of one core. Memory is read at the end.
let runs = 0;

export async function idleCost(sandbox, { seconds = 10, env = {}, log = () => {} } = {}) {
  const results = [];
  // Each run starts from an empty website data folder, so in the welcome flow.
  const data = path.join(sandbox.root, `idle-data-${++runs}`);
  const app = await sandbox.launch({ env: { ...env, XDG_DATA_HOME: data }, readyTimeout: HANG_MS });
  const hold = async (screen, target) => {
    await sleep(SETTLE_MS);
    const cpu = await programCpu(app.pid(), seconds * 1000);
    log(
      `${screen}: ${cpu.percent.toFixed(1)} % (${cpu.parts.map((p) => `${p.comm} ${p.percent.toFixed(1)}`).join(', ')})`,
    );
    results.push({ screen, target, ...cpu });
  };
  // A screen of the main window, once with the window focused and once with the focus elsewhere.
  const holdBoth = async (screen, target) => {
    await focusMain(sandbox, app, true);
    await hold(`${screen}, window focused`, target);
    await focusMain(sandbox, app, false);
    await hold(`${screen}, window unfocused`, target);
    await focusMain(sandbox, app, true);
  };
  try {
    await app.waitForSelector('.onb', HANG_MS);
    await holdBoth('onboarding, welcome step (particle field)', 10);

    await app.click('.onb-foot button.ghost');
    await app.waitForSelector('header.titlebar', HANG_MS);
    const folder = path.join(sandbox.home, 'work', 'shop');
    mkdirSync(folder, { recursive: true });
    if (!existsSync(path.join(folder, '.git'))) execFileSync('git', ['init', '-q', '-b', 'main', folder]);
    const info = await app.invoke('inspect_project', { path: folder });
    const projectId = 'bench-project';
    await app.execute((record) => localStorage.setItem('vorn.projects.v1', JSON.stringify([record])), {
      ...info,
      id: projectId,
      addedAt: Date.now(),
    });
    await app.browser.refresh();
    await app.ready(HANG_MS);
    await app.waitForSelector('textarea[aria-label="Session goal"]', HANG_MS);
    await holdBoth('home, one project (goal box focused: focus trace)', 2);

    await openRoute(app, `/project/${projectId}`);
    await holdBoth('project page', 2);

    const ids = ['bench-1', 'bench-2', 'bench-3', 'bench-4'];
    await app.execute(
      (list) => localStorage.setItem('vorn.sessions.v1', JSON.stringify(list)),
      ids.map((id, i) => storedSession(id, projectId, 'shop', `idle agent ${i + 1}`)),
    );
    for (const id of ids.slice(1)) {
      await openRoute(app, `/session/${id}`);
      await waitFor(() => terminalText(app), {
        accept: (t) => /stand-in claude ready/.test(t),
        timeout: HANG_MS,
        what: `agent ${id} starts`,
      });
    }
    await openRoute(app, `/session/${ids[0]}`);
    await waitFor(() => terminalText(app), {
      accept: (t) => /stand-in claude ready/.test(t),
      timeout: HANG_MS,
      what: 'the agent starts',
    });
    await holdBoth('session page, idle agent (pulsing dots, cursor)', 2);

    await openRoute(app, '/sessions');
    await app.waitForSelector('.dot.pulse', HANG_MS);
    await holdBoth('sessions board, four live tiles (particle field, tile polls)', 10);

    await openRoute(app, '/settings');
    await holdBoth('settings, four live sessions (live pod)', 2);
    const update = await updateCost(app, seconds, log);

    const main = await app.windowId();
    await app.requestClose(main);
    await hold('main window hidden, four idle agents', 0.5);

    activateTrayIcon(sandbox, 100, 5);
    await hold('tray panel shown, main window hidden', 2);

    await sleep(1000);
    const samples = [];
    for (let i = 0; i < 3; i++, await sleep(1000)) samples.push(programPss(app.pid()));
    const pss = samples.sort((a, b) => a.kib - b.kib)[1];
    return { cpu: results, pss, update };
  } finally {
    await app.close();
  }
}
