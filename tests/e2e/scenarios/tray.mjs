// The tray as a panel sees it over D-Bus: the item registers with the watcher, its tooltip and menu
// follow the sessions the page reports, and the menu's items open routes, stop agents and quit.
import { randomUUID } from 'node:crypto';
import { expectEqual, expectMatch, expectTrue, waitFor } from '../lib/expect.mjs';
import { TrayHost, findEntry, menuRows } from '../lib/tray.mjs';
import { storedProject, storedSession, storeRecords } from '../lib/records.mjs';
import { gitFolder } from '../lib/repos.mjs';
import { hideWithCtrlW, xdotool, xwininfo } from '../lib/app.mjs';
import { isAlive, markedPids, parentOf, commandLine, sleep, waitUntil } from '../lib/processes.mjs';

// A long goal with an underscore (a mnemonic marker to dbusmenu) and a line break (one menu line).
const LONG_GOAL = '  refactor parse_args\nin the command line tool  ';
const LONG_LABEL = 'refactor parse_args in the comman…';

const EMPTY_MENU = [
  'No agents running (off)',
  '---',
  'No sessions yet (off)',
  '---',
  'New session… <Control+n>',
  'Open Vorn',
  '---',
  'Quit Vorn <Control+q>',
];

// The menu once both sessions of `startTwoSessions` are stopped.
const TWO_STOPPED_MENU = [
  'No agents running (off)',
  '---',
  ['Not running (2)', ['first  ·  shop', 'second  ·  shop']],
  '---',
  'New session… <Control+n>',
  'Open Vorn',
  '---',
  'Quit Vorn <Control+q>',
];

// Runs `body` with a test watcher that owns its name before the program starts, and a started
// program past the welcome flow whose tray item has registered.
async function withTray(sandbox, body) {
  const host = await TrayHost.start(sandbox);
  try {
    const app = await sandbox.launch();
    await app.passOnboarding();
    const item = await host.waitForItem();
    await body({ host, app, item });
  } finally {
    host.close();
  }
}

// A git project in the store and sessions of it, newest first; each spec's `terminals` lists the
// terminal kinds ("agent", "shell") to start for it with a stand-in program.
async function storeSessions(sandbox, app, specs) {
  const folder = gitFolder(sandbox, 'shop');
  const info = await app.invoke('inspect_project', { path: folder });
  const projectId = randomUUID();
  const sessions = specs.map((spec, i) =>
    storedSession(randomUUID(), projectId, info.name, spec.goal, {
      agent: spec.agent ?? 'claude',
      state: spec.terminals?.length ? 'running' : 'completed',
      createdAt: Date.now() - i * 1000,
    }),
  );
  await storeRecords(app, { projects: [storedProject(info, projectId)], sessions });
  await app.reload();
  for (const [i, spec] of specs.entries()) {
    for (const kind of spec.terminals ?? []) {
      const id = `${sessions[i].id}-${kind}`;
      const program = kind === 'agent' ? sessions[i].agent : '/bin/sh';
      const started = await app.spawnTerminal({ id, cwd: folder, program });
      expectEqual(started, { ok: true, value: null }, `pty_spawn ${kind} of session ${i}`);
      if (kind === 'agent') await app.waitForOutput(id, /stand-in \w+ ready/);
    }
  }
  // Started past the page's own views, the terminals become known to the page as it loads.
  if (specs.some((spec) => spec.terminals?.length)) await app.reload();
  return { project: info, sessions };
}

function waitForTooltip(host, item, text) {
  return waitFor(() => host.tooltip(item), {
    accept: (seen) => seen === text,
    timeout: 15000,
    what: 'the tray tooltip after the page reports its sessions',
    expected: text,
  });
}

// The menu once its rows are `rows`: the page reports every 3 s, so the menu may lag that long.
async function waitForMenu(host, item, rows, what) {
  let menu;
  await waitFor(
    async () => {
      menu = await host.layout(item);
      return menuRows(menu.root);
    },
    {
      accept: (seen) => JSON.stringify(seen) === JSON.stringify(rows),
      timeout: 15000,
      what,
      expected: JSON.stringify(rows),
    },
  );
  return menu;
}

async function clickItem(host, item, label) {
  const menu = await host.layout(item);
  const entry = findEntry(menu.root, label);
  expectTrue(entry !== null, `the menu has an item ${label}`, 'present', menuRows(menu.root));
  await host.click(item, menu, entry.id);
}

// Terminal processes: the program's children other than WebKit's own, and their descendants.
function terminalProcesses(sandbox, programPid) {
  const pids = markedPids(sandbox.tag);
  const under = (pid) => {
    for (let p = parentOf(pid); p > 1; p = parentOf(p)) if (p === programPid) return true;
    return false;
  };
  return pids.filter((pid) => under(pid) && !/WebKit/.test(commandLine(pid)));
}

// Two sessions with three live terminals between them, as the tray reports them.
async function startTwoSessions(sandbox, app, host, item, before) {
  await storeSessions(sandbox, app, [
    { goal: 'first', terminals: ['agent', 'shell'] },
    { goal: 'second', agent: 'codex', terminals: ['agent'] },
  ]);
  await waitForTooltip(host, item, 'Vorn — 2 running');
  const pid = app.pid();
  const terminals = terminalProcesses(sandbox, pid);
  expectEqual(terminals.length, 3, `terminal processes before ${before}`);
  return { pid, terminals };
}

async function expectNoTerminals(sandbox, pids, what) {
  const gone = await waitUntil(() => pids.every((pid) => !isAlive(pid)), 30000);
  expectTrue(
    gone,
    what,
    'every terminal process ended',
    pids.filter(isAlive).map((p) => `${p} ${commandLine(p)}`),
  );
}

export const tests = [
  {
    name: 'the item registers, and its tooltip and menu follow the sessions the page reports',
    async run(sandbox) {
      await withTray(sandbox, async ({ host, app, item }) => {
        expectMatch(item, /^org\.kde\.StatusNotifierItem-\d+-\d+$/, 'the registered service name');
        expectEqual(await host.ownerPid(item), app.pid(), 'the process owning the registered name');
        const properties = {};
        for (const name of ['Id', 'Category', 'Status', 'ItemIsMenu'])
          properties[name] = await host.property(item, name);
        expectEqual(
          properties,
          { Id: 'vorn-tray', Category: 'ApplicationStatus', Status: 'Active', ItemIsMenu: false },
          'the item properties',
        );
        const pixmaps = await host.property(item, 'IconPixmap');
        expectEqual(
          pixmaps.map(([w, h, bytes]) => [w, h, bytes.length]),
          [[22, 22, 22 * 22 * 4]],
          'the icon pixmaps (width, height, ARGB bytes)',
        );
        expectTrue(
          pixmaps[0][2].some((b, i) => i % 4 === 0 && b > 0),
          'the icon has visible pixels',
          'some alpha > 0',
          'all transparent',
        );

        await waitForTooltip(host, item, 'Vorn — no agents running');
        await waitForMenu(host, item, EMPTY_MENU, 'the menu for no sessions');

        await storeSessions(sandbox, app, [
          { goal: LONG_GOAL, terminals: ['agent'] },
          { goal: '', agent: 'codex' },
        ]);
        await waitForTooltip(host, item, 'Vorn — 1 running');
        await waitForMenu(
          host,
          item,
          [
            '1 agent running (off)',
            '---',
            `● ${LONG_LABEL}  ·  Claude`,
            ['Not running (1)', ['  ·  shop']],
            '---',
            'New session… <Control+n>',
            'Open Vorn',
            'Stop all agents',
            '---',
            'Quit Vorn <Control+q>',
          ],
          'the menu for one live and one stopped session',
        );

        // A panel restarting takes the watcher name anew: the item registers again.
        host.close();
        const next = await TrayHost.start(sandbox);
        try {
          expectEqual(await next.waitForItem(), item, 'the service registered with a new watcher');
          expectEqual(await next.tooltip(item), 'Vorn — 1 running', 'the tooltip read by the new watcher');
        } finally {
          next.close();
        }
        await app.invoke('pty_kill', { id: (await app.invoke('pty_running'))[0] });
      });
    },
  },
  {
    name: 'menu items bring the hidden main window forward on their route',
    async run(sandbox) {
      await withTray(sandbox, async ({ host, app, item }) => {
        const { sessions } = await storeSessions(sandbox, app, [
          { goal: 'live one', terminals: ['agent'] },
          { goal: 'stopped one' },
        ]);
        const [live, stopped] = sessions;
        await waitForTooltip(host, item, 'Vorn — 1 running');
        const window = await app.windowId();
        // Off the main window: under X's pointer-root focus the pointer alone would give it the focus.
        xdotool(sandbox, ['mousemove', '1800', '1000']);
        // `null`: the window comes forward on the page it showed.
        const cases = [
          { label: 'Open Vorn', route: null },
          { label: 'New session…', route: '/' },
          { label: '● live one  ·  Claude', route: `/session/${live.id}` },
          { label: 'stopped one  ·  shop', route: `/session/${stopped.id}` },
        ];
        for (const c of cases) {
          await app.navigate('/settings');
          await app.waitForPath('/settings');
          await app.requestClose(window);
          await waitFor(() => xwininfo(sandbox, window), {
            accept: (s) => !s.mapped,
            what: `the main window hidden before "${c.label}"`,
            expected: 'unmapped',
          });
          await clickItem(host, item, c.label);
          await waitFor(() => xwininfo(sandbox, window), {
            accept: (s) => s.mapped,
            what: `the main window after "${c.label}"`,
            expected: 'mapped (shown)',
          });
          expectEqual(
            await app.invoke('plugin:window|is_visible'),
            true,
            `the window reports itself shown after "${c.label}"`,
          );
          await waitFor(() => xdotool(sandbox, ['getwindowfocus']).trim(), {
            accept: (focused) => Number(focused) === window,
            what: `the focused window after "${c.label}"`,
            expected: String(window),
          });
          await app.waitForPath(c.route ?? '/settings');
        }
        // The stopped session's page starts its agent; end both before the test does.
        const ids = await waitFor(() => app.invoke('pty_running'), {
          accept: (seen) => seen.includes(`${stopped.id}-agent`),
          what: 'the opened stopped session starts its agent',
          expected: `${stopped.id}-agent among the running ids`,
        });
        for (const id of ids) await app.invoke('pty_kill', { id });
      });
    },
  },
  {
    name: 'Stop all agents ends every terminal and the program keeps running',
    async run(sandbox) {
      await withTray(sandbox, async ({ host, app, item }) => {
        const { pid, terminals } = await startTwoSessions(sandbox, app, host, item, 'Stop all agents');

        await clickItem(host, item, 'Stop all agents');
        await waitFor(() => app.invoke('pty_running'), {
          accept: (ids) => ids.length === 0,
          what: 'pty_running after Stop all agents',
          expected: '[]',
        });
        await expectNoTerminals(sandbox, terminals, 'no terminal process is left after Stop all agents');
        expectTrue(isAlive(pid), 'the program after Stop all agents', 'running', `process ${pid} gone`);
        await waitForTooltip(host, item, 'Vorn — no agents running');
        await waitForMenu(host, item, TWO_STOPPED_MENU, 'the menu once the page reports the stopped sessions');
      });
    },
  },
  ...[
    { keep: false, outcome: 'stops every agent and the tray menu says so' },
    { keep: true, outcome: 'leaves the agents running' },
  ].map(({ keep, outcome }) => ({
    name: `Ctrl+W with keepRunningOnClose ${keep ? 'on' : 'off'} hides the window and ${outcome}`,
    async run(sandbox) {
      await withTray(sandbox, async ({ host, app, item }) => {
        await app.execute((value) => {
          const prefs = JSON.parse(localStorage.getItem('vorn.prefs.v1') ?? '{}');
          localStorage.setItem('vorn.prefs.v1', JSON.stringify({ ...prefs, keepRunningOnClose: value }));
        }, keep);
        const { pid, terminals } = await startTwoSessions(sandbox, app, host, item, 'Ctrl+W');
        const window = await app.windowId();

        await hideWithCtrlW(sandbox, window);
        if (keep) {
          // Nothing to wait for when nothing should happen: give a stop the time it would take.
          await sleep(1500);
          expectEqual(terminals.filter(isAlive).length, 3, 'terminal processes still running after Ctrl+W');
          expectEqual((await app.invoke('pty_running')).length, 3, 'pty_running after Ctrl+W');
          await waitForTooltip(host, item, 'Vorn — 2 running');
          for (const id of await app.invoke('pty_running')) await app.invoke('pty_kill', { id });
        } else {
          await waitFor(() => app.invoke('pty_running'), {
            accept: (ids) => ids.length === 0,
            what: 'pty_running after Ctrl+W',
            expected: '[]',
          });
          await expectNoTerminals(sandbox, terminals, 'no terminal process is left after Ctrl+W');
          await waitForTooltip(host, item, 'Vorn — no agents running');
          await waitForMenu(host, item, TWO_STOPPED_MENU, 'the menu after Ctrl+W stopped the sessions');
        }
        expectTrue(isAlive(pid), 'the program after Ctrl+W', 'running', `process ${pid} gone`);
      });
    },
  })),
  {
    name: 'Quit Vorn ends every terminal and the program exits 0',
    async run(sandbox) {
      await withTray(sandbox, async ({ host, app, item }) => {
        const { pid, terminals } = await startTwoSessions(sandbox, app, host, item, 'Quit Vorn');

        await clickItem(host, item, 'Quit Vorn');
        const ended = await waitUntil(() => !isAlive(pid), 15000);
        expectTrue(ended, 'Quit Vorn ends the program', 'the process gone', `process ${pid} still running`);
        expectEqual(await sandbox.waitForExit(app.index), 0, 'the exit status after Quit Vorn');
        await expectNoTerminals(sandbox, terminals, 'no terminal process is left after Quit Vorn');
        await app.close();
      });
    },
  },
];
