// The process as a whole: its main window, closing, a second launch, no display, the session bus going
// away, and quiet logging.
import { execFileSync } from 'node:child_process';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { xdotool, xwininfo } from '../lib/app.mjs';
import { commandLine, isAlive, markedPids, sleep, waitUntil } from '../lib/processes.mjs';

function sizeHints(sandbox, windowId) {
  const out = execFileSync('xprop', ['-id', String(windowId), 'WM_NORMAL_HINTS'], {
    env: sandbox.env(),
    encoding: 'utf8',
  });
  const min = /minimum size: (\d+) by (\d+)/.exec(out);
  return { min: min ? [Number(min[1]), Number(min[2])] : null };
}

async function exitOf(record, timeoutMs) {
  const timer = sleep(timeoutMs).then(() => ({ code: 'still running after ' + timeoutMs + ' ms' }));
  return Promise.race([record.exited, timer]);
}

export const tests = [
  {
    name: 'the main window opens at 1360x860 and cannot be made smaller than 900x600',
    async run(sandbox) {
      const app = await sandbox.launch();
      const id = await app.windowId();
      const at = xwininfo(sandbox, id);
      expectEqual([at.width, at.height], [1360, 860], 'the main window size at start');
      expectEqual(sizeHints(sandbox, id).min, [900, 600], 'the minimum size the window asks for');

      xdotool(sandbox, ['windowsize', String(id), '640', '400']);
      const shrunk = await waitFor(() => xwininfo(sandbox, id), {
        accept: (s) => s.width === 900 && s.height === 600,
        what: 'the window after asking for 640x400',
        expected: 'held at 900x600',
      });
      expectEqual([shrunk.width, shrunk.height], [900, 600], 'the window after asking for 640x400');
      xdotool(sandbox, ['windowsize', String(id), '1000', '700']);
      const grown = await waitFor(() => xwininfo(sandbox, id), {
        accept: (s) => s.width === 1000 && s.height === 700,
        what: 'a resize above the minimum',
        expected: '1000x700',
      });
      expectEqual([grown.width, grown.height], [1000, 700], 'the window after asking for 1000x700');
      await app.capture('home-1000x700');
    },
  },
  {
    name: 'closing the main window hides it and the process keeps running',
    async run(sandbox) {
      const app = await sandbox.launch();
      const id = await app.windowId();
      const pid = app.pid();
      await app.requestClose(id);
      await waitFor(() => xwininfo(sandbox, id), {
        accept: (s) => !s.mapped,
        what: 'the main window after a close request',
        expected: 'unmapped (hidden)',
      });
      await sleep(500);
      expectTrue(isAlive(pid), 'the process after the close', 'running', `process ${pid} gone`);
      expectEqual(await app.invoke('pty_running'), [], 'a command answered after the close');
      expectEqual(await app.invoke('plugin:window|is_visible'), false, 'the window reports itself hidden');
    },
  },
  {
    name: 'a second launch exits 0 and the first instance keeps running',
    async run(sandbox) {
      const app = await sandbox.launch();
      const pid = app.pid();
      const second = sandbox.run(['--goal', 'ignored', '/tmp']);
      const outcome = await exitOf(second, 15000);
      expectEqual(outcome.code, 0, 'the exit status of the second launch');
      await sleep(300);
      expectTrue(isAlive(pid), 'the first instance after the second launch', 'running', `process ${pid} gone`);
      expectEqual(await app.invoke('plugin:window|is_visible'), true, 'the first instance still answers');
      expectEqual(app.pid(), pid, 'still one program, the first');
    },
  },
  {
    name: 'the session bus going away leaves the program, its window and its agents running',
    async run(sandbox) {
      const app = await sandbox.launch();
      const pid = app.pid();
      const windowId = await app.windowId();
      const id = 'bus-agent';
      const spawned = await app.spawnTerminal({
        id,
        cwd: sandbox.home,
        program: 'claude',
        args: [],
        cols: 80,
        rows: 24,
      });
      expectEqual(spawned, { ok: true, value: null }, 'pty_spawn of the stand-in claude');
      await app.waitForOutput(id, new RegExp(`terminal: ${id}`));
      const agents = () => markedPids(sandbox.tag).filter((p) => /\/bin\/claude\b/.test(commandLine(p)));
      const before = agents();
      expectEqual(before.length, 1, 'the agent processes before the bus goes');

      sandbox.bus.child.kill('SIGKILL');
      await exitOf(sandbox.bus, 10000);
      // GLib notices the closed connection on the next turn of the loop; give it a few.
      await sleep(2000);
      // WebKitWebDriver itself ends with the bus, so the checks go through /proc and the X server.
      expectTrue(isAlive(pid), 'the program after the bus went away', 'running', `process ${pid} gone`);
      expectEqual(agents(), before, 'the agent processes after the bus went away');
      expectTrue(xwininfo(sandbox, windowId).mapped, 'the main window after the bus went away', 'mapped', 'unmapped');
    },
  },
  {
    name: 'without a display the program exits with status 101',
    async run(sandbox) {
      const run = sandbox.run([], { DISPLAY: undefined, WAYLAND_DISPLAY: undefined });
      const outcome = await exitOf(run, 15000);
      expectEqual(outcome.code, 101, 'the exit status without a display');
    },
  },
  {
    name: 'with VORN_LOG unset, empty or unparsable nothing is written to standard output',
    timeout: 150000,
    async run(sandbox) {
      const cases = [
        { what: 'unset', value: undefined },
        { what: 'empty', value: '' },
        { what: 'a directive that does not parse', value: 'vorn=loud' },
        { what: 'one bad directive among good ones', value: 'vorn=debug,=,desk=nonsense' },
      ];
      for (const c of cases) {
        const run = sandbox.run([], { VORN_LOG: c.value });
        const shown = await waitUntil(
          () =>
            xdotool(sandbox, ['search', '--onlyvisible', '--pid', String(run.child.pid), '--name', '.']).trim() !== '',
          15000,
        );
        expectTrue(shown, `the window opens with VORN_LOG ${c.what}`, 'a visible window', run.stderr);
        // a second launch and a close exercise the listener and the window hook meanwhile
        const second = sandbox.run([], { VORN_LOG: c.value });
        expectEqual((await exitOf(second, 15000)).code, 0, `a second launch with VORN_LOG ${c.what}`);
        await sleep(500);
        run.child.kill('SIGTERM');
        await exitOf(run, 5000);
        run.child.kill('SIGKILL');
        expectEqual(run.stdout + second.stdout, '', `standard output with VORN_LOG ${c.what}`);
      }
    },
  },
];
