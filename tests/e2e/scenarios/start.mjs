// The program starts into the web application's frame; the global shortcuts work on real key events.
import { expectEqual, waitFor } from '../lib/expect.mjs';

const PALETTE = '[role="dialog"][aria-label="Command palette"]';

const paletteOpen = (app) => app.exists(PALETTE);

export const tests = [
  {
    name: 'the frame renders and the shortcuts toggle the palette and navigate',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.waitForSelector('header.titlebar');
      expectEqual(await app.path(), '/', 'the route at start');
      const bar = await app.execute(() => {
        const header = document.querySelector('header.titlebar');
        return {
          brand: header?.textContent?.includes('Vorn') ?? false,
          links: [...(header?.querySelectorAll('a') ?? [])].map((a) => a.getAttribute('href')),
          main: document.querySelector('main') !== null,
        };
      });
      expectEqual(bar, { brand: true, links: ['/projects', '/sessions', '/settings'], main: true }, 'the title bar');
      await app.capture('home');

      await app.control('k');
      await waitFor(() => paletteOpen(app), { what: 'Ctrl+K opens the palette', expected: true });
      await app.capture('palette');
      await app.control('k');
      await waitFor(() => paletteOpen(app), {
        accept: (open) => !open,
        what: 'Ctrl+K again closes it',
        expected: false,
      });

      await app.control(',');
      await app.waitForPath('/settings');
      await app.capture('settings');
      await app.control('n');
      await app.waitForPath('/');

      for (const route of ['/projects', '/sessions']) {
        await app.click(`header.titlebar a[href="${route}"]`);
        await app.waitForPath(route);
        await app.capture(route.slice(1));
      }
    },
  },
  {
    name: 'a reload on /settings keeps the route',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.control(',');
      await app.waitForPath('/settings');
      await app.reload();
      expectEqual(await app.path(), '/settings', 'the route after a reload');
      await waitFor(() => app.text('main h1'), {
        accept: (text) => text === 'Settings',
        what: 'the settings page after a reload',
        expected: 'Settings',
      });
    },
  },
];
