// The "System" theme follows the desktop's: a light desktop gets the light palette, a dark one the
// dark palette, and a chosen palette stays whatever the desktop is.
import { expectEqual, waitFor } from '../lib/expect.mjs';

const look = (app) =>
  app.execute(() => ({
    theme: document.documentElement.getAttribute('data-theme'),
    background: getComputedStyle(document.body).backgroundColor,
  }));

export const tests = [
  {
    name: '"System" shows the light palette on a light desktop and the dark one on a dark desktop',
    async run(sandbox) {
      const light = await sandbox.launch({ env: { GTK_THEME: 'Adwaita' } });
      await light.passOnboarding();
      await waitFor(() => look(light), {
        accept: (l) => l.theme === 'light' && l.background === 'rgb(237, 231, 225)',
        what: 'the page on a light desktop',
        expected: 'the light palette',
      });
      // Chosen in Settings: stays dark on the light desktop.
      await light.open('/settings');
      await light.click('button=Dark');
      expectEqual((await look(light)).theme, 'dark', 'a chosen palette');
      await light.click('button=System');
      expectEqual((await look(light)).theme, 'light', '"System" chosen again');
      // Quit, so that the stored choice is written before the next start.
      await light.quit();

      const dark = await sandbox.launch({ env: { GTK_THEME: 'Adwaita:dark' } });
      await dark.passOnboarding();
      await waitFor(() => look(dark), {
        accept: (l) => l.theme === null && l.background === 'rgb(11, 12, 15)',
        what: 'the page on a dark desktop',
        expected: 'the dark palette',
      });
    },
  },
];
