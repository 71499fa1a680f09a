// What the web application keeps in local storage survives app_quit and a new start in the same HOME,
// including a write made just before the quit; what it cannot use is read as the defaults.
import { startFromComposer } from '../lib/composer.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storeRecords } from '../lib/records.mjs';
import { gitFolder } from '../lib/repos.mjs';

const stored = (app) =>
  app.execute(() => ({
    theme: JSON.parse(localStorage.getItem('vorn.prefs.v1') ?? '{}').theme ?? null,
    attribute: document.documentElement.getAttribute('data-theme'),
    sessions: JSON.parse(localStorage.getItem('vorn.sessions.v1') ?? '[]').map((s) => ({ id: s.id, goal: s.goal })),
  }));

// The title bar's theme button, then app_quit at once: the preference write is the last thing before the quit.
async function switchThemeAndQuit(app, buttonTitle) {
  await app.click(`header.titlebar button[title="${buttonTitle}"]`);
  return app.quit();
}

export const tests = [
  {
    name: 'preferences of values this version does not have: the window and its settings come up, nothing rewritten',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      const strange = JSON.stringify({
        onboarded: true,
        agent: 'gemini',
        theme: 'solarized',
        sessionsLayout: 'grid',
        worktree: 1,
        lineNumbers: 'no',
      });
      await app.execute((text) => localStorage.setItem('vorn.prefs.v1', text), strange);
      await app.reload();
      await app.waitForSelector('header.titlebar');
      expectEqual(
        await app.execute(() => document.body.textContent.includes('Unexpected Application Error')),
        false,
        'an error page',
      );
      await app.control(',');
      await app.waitForPath('/settings');
      await waitFor(() => app.text('main h1'), {
        accept: (t) => t === 'Settings',
        what: 'the settings page',
        expected: 'Settings',
      });
      const chosen = await app.execute(() =>
        [...document.querySelectorAll('main [aria-pressed="true"]')].map((b) => b.textContent.trim()),
      );
      expectTrue(
        chosen.includes('Claude') && chosen.includes('System'),
        'the defaults are shown as chosen',
        'Claude and System pressed',
        chosen,
      );
      expectEqual(
        await app.localStorage('vorn.prefs.v1'),
        strange,
        'the stored text after loading and opening the settings',
      );
      await app.capture('settings-after-strange-preferences');

      await app.open('/sessions');
      await app.waitForSelector('header.titlebar');
      expectEqual(await app.localStorage('vorn.prefs.v1'), strange, 'the stored text after another page');
    },
  },
  {
    name: 'the theme and a created session survive app_quit and a new start',
    async run(sandbox) {
      const folder = gitFolder(sandbox, 'shop');

      const first = await sandbox.launch();
      await first.passOnboarding();
      const info = await first.invoke('inspect_project', { path: folder });
      await storeRecords(first, { projects: [storedProject(info)] });
      await first.reload();
      const id = await startFromComposer(first, '  tidy the cart  ');
      expectEqual(await first.invoke('plugin:window|title'), 'Vorn', 'the program answers before the quit');
      expectEqual(await switchThemeAndQuit(first, 'Light theme'), 0, 'the exit status of the first run');

      const second = await sandbox.launch();
      await second.waitForSelector('header.titlebar');
      expectEqual(
        await stored(second),
        { theme: 'light', attribute: 'light', sessions: [{ id, goal: 'tidy the cart' }] },
        'what the second start finds',
      );
      await second.open('/sessions');
      await waitFor(() => second.text('main'), {
        accept: (t) => t?.includes('tidy the cart'),
        what: 'the sessions page lists the kept session',
        expected: 'a page showing "tidy the cart"',
      });
      await second.capture('sessions-after-restart');
      expectEqual(await switchThemeAndQuit(second, 'Dark theme'), 0, 'the exit status of the second run');

      const third = await sandbox.launch();
      await third.waitForSelector('header.titlebar');
      expectEqual(
        await stored(third),
        { theme: 'dark', attribute: 'dark', sessions: [{ id, goal: 'tidy the cart' }] },
        'what the third start finds',
      );
    },
  },
];
