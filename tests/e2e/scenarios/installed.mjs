// The program as `make install` lays it out: started from the staged prefix, grouped under its desktop
// entry, started again by the desktop's launcher through that entry, with the key caps of this platform.
import { execFileSync } from 'node:child_process';
import { readFileSync, readlinkSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectMatch, waitFor } from '../lib/expect.mjs';
import { hideWithCtrlW, xdotool, xwininfo } from '../lib/app.mjs';
import { markedProcessesNamed } from '../lib/processes.mjs';
import { StartupListener, coverScreen, stackingOrder, takeFocus } from '../lib/x11.mjs';

const PREFIX = '/usr/local';

function installInto(sandbox, destdir) {
  const build = path.dirname(path.dirname(sandbox.binary));
  execFileSync('cmake', ['--install', build, '--prefix', PREFIX], {
    env: { ...process.env, DESTDIR: destdir },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
}

// The value of a startup-notification message's key, unquoted ("new: ID=\"a\\ b\" NAME=...").
function startupValue(message, key) {
  const match = new RegExp(`(?:^|\\s)${key}=("(?:[^"\\\\]|\\\\.)*"|\\S+)`).exec(
    message.slice(message.indexOf(':') + 1),
  );
  if (!match) return null;
  const raw = match[1].startsWith('"') ? match[1].slice(1, -1) : match[1];
  return raw.replace(/\\(.)/g, '$1');
}

function windowClass(sandbox, windowId) {
  const out = execFileSync('xprop', ['-id', String(windowId), 'WM_CLASS'], { env: sandbox.env(), encoding: 'utf8' });
  return [...out.matchAll(/"([^"]*)"/g)].map((match) => match[1]);
}

export const tests = [
  {
    name: "the installed program starts, its window class is the desktop entry's and the search key reads Ctrl K",
    async run(sandbox) {
      const destdir = path.join(sandbox.root, 'stage');
      installInto(sandbox, destdir);
      const installed = path.join(destdir, PREFIX, 'bin/vorn');
      sandbox.useBinary(installed);
      const app = await sandbox.launch();
      expectEqual(readlinkSync(`/proc/${app.pid()}/exe`), installed, 'the running program');

      const applications = path.join(destdir, PREFIX, 'share/applications');
      const entry = readFileSync(path.join(applications, 'dev.vornlabs.app.vorn.desktop'), 'utf8');
      const startupClass = /^StartupWMClass=(.*)$/m.exec(entry)?.[1];
      const id = await app.windowId();
      // Desktops match the entry against the class, and some against the instance name too.
      expectEqual(windowClass(sandbox, id), [startupClass, startupClass], "the main window's WM_CLASS");

      await app.passOnboarding();
      await app.capture('home');
      expectEqual(await app.text('header.titlebar .navsearch kbd'), 'Ctrl K', "the search button's key cap");
      expectEqual(
        await app.execute(() => document.querySelector('header.titlebar a[href="/settings"]')?.title ?? null),
        'Settings — Ctrl ,',
        "the settings link's title",
      );
    },
  },
  {
    name: 'gtk-launch of the installed entry while the window is hidden shows, raises and focuses it and ends its startup sequence',
    async run(sandbox) {
      const destdir = path.join(sandbox.root, 'stage');
      installInto(sandbox, destdir);
      const app = await sandbox.launch();
      const first = app.pid();
      const window = await app.windowId();
      await hideWithCtrlW(sandbox, window);
      // Another program's window over the whole screen, and another holding the keyboard focus.
      const uncover = await coverScreen(sandbox.display);
      const giveFocusBack = await takeFocus(sandbox.display);
      const listener = await StartupListener.open(sandbox.display);
      try {
        const before = await stackingOrder(sandbox.display);
        // The launcher finds the entry as a desktop does, in the data folders, and runs its Exec
        // (`vorn`) from PATH: the installed program, which hands over to the running one.
        const launcher = sandbox.processes.start('gtk-launch', ['dev.vornlabs.app.vorn'], {
          env: sandbox.env({
            XDG_DATA_DIRS: path.join(destdir, PREFIX, 'share'),
            PATH: `${path.join(destdir, PREFIX, 'bin')}:${sandbox.env().PATH}`,
          }),
        });
        const launched = await launcher.exited;
        expectEqual(launched.code, 0, `gtk-launch's exit status (${launcher.stderr.trim()})`);

        const begun = await waitFor(() => listener.messages.find((m) => m.startsWith('new:')), {
          what: 'the startup sequence gtk-launch begins',
          expected: 'a "new:" message',
        });
        const id = startupValue(begun, 'ID');
        expectMatch(id, /_TIME\d+$/, 'the startup id gtk-launch hands the program');
        expectEqual(
          startupValue(begun, 'APPLICATION_ID'),
          path.join(destdir, PREFIX, 'share/applications/dev.vornlabs.app.vorn.desktop'),
          'the entry gtk-launch started',
        );
        const ended = await waitFor(() => listener.messages.filter((m) => m.startsWith('remove:')), {
          accept: (removed) => removed.some((m) => startupValue(m, 'ID') === id),
          what: 'the end of the startup sequence',
          expected: `a "remove:" message for ${id}`,
        });
        expectEqual(ended.length, 1, 'the startup sequences ended');

        await waitFor(() => xwininfo(sandbox, window), {
          accept: (s) => s.mapped,
          what: 'the main window after gtk-launch',
          expected: 'mapped (shown)',
        });
        const after = await stackingOrder(sandbox.display);
        const covering = before.filter((w) => w !== window && after.indexOf(w) > after.indexOf(window));
        expectEqual(covering, [], 'windows of before the launch still above the main window');
        await waitFor(() => Number(xdotool(sandbox, ['getwindowfocus']).trim()), {
          accept: (focused) => focused === window,
          what: 'the keyboard focus after gtk-launch',
          expected: String(window),
        });
        expectEqual(await app.invoke('plugin:window|is_visible'), true, 'the window reports itself shown');
        await waitFor(() => markedProcessesNamed(sandbox.tag, 'vorn'), {
          accept: (pids) => pids.length === 1 && pids[0] === first,
          what: 'the programs running once the launch handed over',
          expected: `only the first, ${first}`,
        });
      } finally {
        listener.close();
        await giveFocusBack();
        await uncover();
      }
    },
  },
];
