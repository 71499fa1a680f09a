// The program as `make install` lays it out: started from the staged prefix, grouped under its desktop
// entry, with the key caps of this platform.
import { execFileSync } from 'node:child_process';
import { readFileSync, readlinkSync } from 'node:fs';
import path from 'node:path';
import { expectEqual } from '../lib/expect.mjs';

const PREFIX = '/usr/local';

function installInto(sandbox, destdir) {
  const build = path.dirname(path.dirname(sandbox.binary));
  execFileSync('cmake', ['--install', build, '--prefix', PREFIX], {
    env: { ...process.env, DESTDIR: destdir },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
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
];
