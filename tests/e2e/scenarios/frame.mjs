// The frame where the user is: shortcuts from inside a terminal, stored records that do not fit,
// an address that names no page.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectMatch, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storedSession, storeRecords } from '../lib/records.mjs';
import { HOST, terminalText, waitForTerminal } from '../lib/terminal.mjs';

const PALETTE = '[role="dialog"][aria-label="Command palette"]';

// One project with one session, stored before the page loads again.
async function seed(app, sandbox, { sessions = [], projects = [] } = {}) {
  const folder = path.join(sandbox.home, 'work', 'shop');
  mkdirSync(folder, { recursive: true });
  const project = storedProject({ name: 'shop', path: folder, is_git: false, branch: null }, 'p1', 1);
  const session = storedSession('s1', 'p1', 'shop', 'mind the keys');
  await storeRecords(app, { projects: [project, ...projects], sessions: [session, ...sessions] });
  await app.reload();
}

const paletteOpen = (app) => app.exists(PALETTE);
const focusInTerminal = (app) => app.execute(() => document.activeElement?.closest('.xterm') !== null);

export const tests = [
  {
    name: 'in a terminal Ctrl+K reaches the program and Ctrl+Shift+K opens the palette instead',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await seed(app, sandbox);
      await app.open('/session/s1');
      await waitForTerminal(app, /terminal: s1-agent/, 'the agent starts');
      await app.click(HOST);

      await app.control('k', { shift: true });
      await app.waitForSelector(PALETTE);
      await app.typeKeys('\uE00C');
      await waitFor(() => paletteOpen(app), {
        accept: (open) => !open,
        what: 'Escape closes the palette',
        expected: false,
      });
      expectTrue(await focusInTerminal(app), 'focus after the palette closes', 'in the terminal', false);
      await app.typeKeys('x\uE007');
      const after = await waitForTerminal(app, /read: \[.*x\]/, 'the line typed after the palette');
      expectMatch(after, /\nread: \[x\]$/, 'the program got nothing of Ctrl+Shift+K');

      await app.control('k');
      await app.typeKeys('y\uE007');
      await waitForTerminal(app, /\^Ky/, 'Ctrl+K reaches the program (its terminal echoes ^K)');
      expectEqual(await paletteOpen(app), false, 'the palette after Ctrl+K in the terminal');

      await app.execute(() => document.activeElement?.blur());
      await app.control('k');
      await app.waitForSelector(PALETTE);
      expectTrue(!/\^Ky[\s\S]*\^K/.test(await terminalText(app)), 'Ctrl+K outside the terminal', 'not sent', 'sent');
    },
  },
  {
    name: 'records that do not fit and an unknown address leave the frame working',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await seed(app, sandbox, { sessions: [null, { id: 's2', projectId: 'p1', goal: 5 }], projects: [7] });
      const stored = await app.localStorage('vorn.sessions.v1');

      await app.open('/sessions');
      await app.waitForSelector('header.titlebar');
      await waitFor(() => app.text('main'), {
        accept: (text) => /mind the keys/.test(text ?? ''),
        what: 'the valid session on the board',
        expected: 'its goal',
      });
      await app.open('/session/s2');
      await waitForTerminal(app, /terminal: s2-agent/, 'the session with a goal of the wrong kind opens and starts');

      await app.open('/no/such/page');
      await app.waitForSelector('header.titlebar');
      expectMatch((await app.text('main')) ?? '', /\/no\/such\/page/, 'the unknown address inside the frame');
      await app.control('k');
      await app.waitForSelector(PALETTE);
      await app.typeKeys('\uE00C');
      await app.click('button=Go home');
      await app.waitForPath('/');
      expectEqual(await app.localStorage('vorn.sessions.v1'), stored, 'the stored sessions after every page');
    },
  },
  {
    name: 'a board tile cuts a long goal after two whole lines',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      const goal = 'rework the checkout flow so that every step validates its own fields, '.repeat(4);
      await seed(app, sandbox, { sessions: [storedSession('s2', 'p1', 'shop', goal)] });
      await app.open('/sessions');
      await app.waitForSelector('[data-testid="tile-goal"]');
      const boxes = await app.execute(() =>
        [...document.querySelectorAll('[data-testid="tile-goal"]')].map((el) => {
          const style = getComputedStyle(el);
          return {
            height: el.getBoundingClientRect().height,
            line: parseFloat(style.lineHeight),
            text: el.scrollHeight,
          };
        }),
      );
      const long = boxes.find((b) => b.text > 2 * b.line + 1);
      expectTrue(long !== undefined, 'the long goal runs past two lines', 'a box whose text is taller', boxes);
      expectTrue(
        Math.abs(long.height - 2 * long.line) < 1,
        'the clamped box shows exactly two lines',
        `${2 * long.line} px`,
        `${long.height} px`,
      );
      await app.capture('long-goal');
    },
  },
];
