// The command palette's project actions through the real folder picker, and the right-click menu.
import { xdotool } from '../lib/app.mjs';
import { expectEqual, waitFor } from '../lib/expect.mjs';
import { pickThroughDialog } from '../lib/picker.mjs';
import { gitFolder } from '../lib/repos.mjs';

const PALETTE = '[role="dialog"][aria-label="Command palette"]';
const MENU = '[role="menu"]';

const rowLabels = (app) =>
  app.execute((sel) => [...document.querySelectorAll(`${sel} .srow`)].map((r) => r.textContent), PALETTE);

const menuEntries = (app) =>
  app.execute(
    (sel) =>
      [...(document.querySelector(sel)?.children ?? [])].map((el) =>
        el.getAttribute('role') === 'separator' ? '—' : el.textContent,
      ),
    MENU,
  );

// Clicks the first button inside `scope` whose text starts with `label`.
async function clickButton(app, scope, label) {
  await waitFor(
    () =>
      app.execute(
        (sel, text) => {
          const button = [...document.querySelectorAll(`${sel} button`)].find((b) => b.textContent.startsWith(text));
          button?.setAttribute('data-e2e-target', '');
          return Boolean(button);
        },
        scope,
        label,
      ),
    { what: `a button "${label}" in ${scope}`, expected: true },
  );
  await app.click('[data-e2e-target]');
  await app.execute(() => document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target'));
}

// A real right click (an X button-3 press) on the middle of the element.
async function rightClick(app, mainWindow, selector) {
  const { x, y } = await app.execute((sel) => {
    const box = document.querySelector(sel).getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, selector);
  xdotool(app.sandbox, ['mousemove', '--window', String(mainWindow), String(x), String(y), 'click', '3']);
}

export const tests = [
  {
    name: 'the palette adds a project through the picker and its row opens the project',
    timeout: 150000,
    async run(sandbox) {
      const folder = gitFolder(sandbox, 'garden', 'trunk');

      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.control('k');
      await app.waitForSelector(PALETTE);
      await pickThroughDialog(
        app,
        async () => {
          await clickButton(app, PALETTE, 'Add project…');
          await waitFor(() => app.exists(PALETTE), {
            accept: (open) => !open,
            what: 'the palette closes',
            expected: false,
          });
        },
        folder,
      );
      const projects = await waitFor(async () => JSON.parse((await app.localStorage('vorn.projects.v1')) ?? '[]'), {
        accept: (list) => list.length === 1,
        timeout: 15000,
        what: 'the chosen folder is stored as a project',
        expected: 'one project',
      });
      expectEqual(
        [projects[0].name, projects[0].path, projects[0].is_git, projects[0].branch],
        ['garden', folder, true, 'trunk'],
        'the stored project',
      );

      await app.control('k');
      await app.waitForSelector(PALETTE);
      await app.typeKeys('gard');
      await waitFor(() => rowLabels(app), {
        accept: (rows) => rows[0] === `garden${folder}`,
        what: 'the project row comes first for "gard"',
        expected: `garden${folder} first`,
      });
      await app.capture('palette-filtered');
      await app.typeKeys('\uE007');
      await app.waitForPath(`/project/${projects[0].id}`);
    },
  },
  {
    name: 'a right click offers Copy for selected text and the page menu elsewhere',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.navigate('/settings');
      await app.waitForPath('/settings');
      await app.waitForSelector('main h1');

      await app.execute(() => {
        const range = document.createRange();
        range.selectNodeContents(document.querySelector('main h1'));
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      const mainWindow = await app.windowId();
      await rightClick(app, mainWindow, 'main h1');
      await app.waitForSelector(MENU);
      const entries = await menuEntries(app);
      expectEqual(
        entries.slice(0, 3),
        ['CopyCtrl C', '—', 'New sessionCtrl N'],
        'the first entries with text selected',
      );
      await app.capture('context-menu');
      await clickButton(app, MENU, 'Copy');
      await waitFor(() => app.exists(MENU), { accept: (open) => !open, what: 'the menu closes', expected: false });

      await app.execute(() => getSelection().removeAllRanges());
      await rightClick(app, mainWindow, 'main h1');
      await app.waitForSelector(MENU);
      expectEqual((await menuEntries(app))[0], 'New sessionCtrl N', 'the first entry without a selection');
      await clickButton(app, MENU, 'Sessions');
      await app.waitForPath('/sessions');
    },
  },
];
