// The program by keyboard alone: through the welcome flow, a goal typed and started, the session's
// Stop pressed on its board tile and the session removed there, every step by keys sent to the page.
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storeRecords } from '../lib/records.mjs';
import { gitFolder } from '../lib/repos.mjs';
import { waitForTerminal } from '../lib/terminal.mjs';

const TAB = '\uE004';
const ENTER = '\uE007';

// What holds the focus: the element's tag, its title or label, and its text.
const focused = (app) =>
  app.execute(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return null;
    return {
      tag: el.tagName.toLowerCase(),
      name: el.getAttribute('title') ?? el.getAttribute('aria-label') ?? '',
      text: el.textContent.trim(),
    };
  });

// Presses Tab until the focus is on what `wanted` accepts; a control that Tab never reaches fails.
async function tabTo(app, wanted, what, limit = 40) {
  for (let i = 0; i < limit; i++) {
    const now = await focused(app);
    if (now && wanted(now)) return now;
    await app.typeKeys(TAB);
  }
  throw new Error(`Tab never reached ${what}`);
}

export const tests = [
  {
    name: 'by keyboard alone: welcome flow, a started session, its Stop on the board and its removal',
    timeout: 120000,
    async run(sandbox) {
      const folder = gitFolder(sandbox, 'keys');

      const app = await sandbox.launch();
      await app.waitForSelector('.onb');
      // The project is stored as the folder picker would store it; the flow itself is walked by keys.
      const info = await app.invoke('inspect_project', { path: folder });
      await storeRecords(app, { projects: [storedProject(info, 'keys')] });
      await app.reload();
      await app.waitForSelector('.onb');

      // Enter with the focus on no control moves on, step by step.
      for (const heading of ["What's on this machine", 'Add your first project', 'How should sessions start?']) {
        await app.typeKeys(ENTER);
        await waitFor(() => app.text('.onb-h'), {
          accept: (t) => t === heading,
          what: 'the next step',
          expected: heading,
        });
      }
      await tabTo(app, (f) => /Start working/.test(f.text), '"Start working"');
      await app.typeKeys(ENTER);

      const goalBox = 'textarea[aria-label="Session goal"]';
      await app.waitForSelector(goalBox);
      await waitFor(() => focused(app), {
        accept: (f) => f?.name === 'Session goal',
        what: 'the goal box focused on arrival',
        expected: 'the goal box',
      });
      await app.typeKeys('keys only');
      await app.control(ENTER);
      const route = await waitFor(() => app.path(), {
        accept: (p) => p.startsWith('/session/'),
        what: 'the new session opens',
        expected: '/session/<id>',
      });
      const id = route.slice('/session/'.length);
      await waitForTerminal(app, /stand-in claude ready/, 'the agent starts');

      await app.execute(() => document.activeElement?.blur());
      await tabTo(app, (f) => f.tag === 'a' && f.text.startsWith('Sessions'), 'the Sessions link');
      await app.typeKeys(ENTER);
      await app.waitForPath('/sessions');
      await app.waitForSelector('[role="button"].tile');

      await tabTo(app, (f) => f.name === 'keys only', 'the tile');
      await tabTo(app, (f) => f.name === 'Stop', "the tile's Stop");
      await app.typeKeys(ENTER);
      await waitFor(() => app.invoke('pty_running'), {
        accept: (ids) => !ids.includes(`${id}-agent`),
        what: 'Stop ends the agent',
        expected: `no ${id}-agent`,
      });
      expectEqual((await focused(app))?.name, 'keys only', 'the focus stays on the tile after Stop');

      await tabTo(app, (f) => f.name === 'Remove', "the tile's Remove");
      await app.typeKeys(ENTER);
      await waitFor(() => app.localStorage('vorn.sessions.v1'), {
        accept: (stored) => JSON.parse(stored ?? '[]').length === 0,
        what: 'the session removed',
        expected: 'no stored sessions',
      });
      expectTrue(!(await app.exists('[role="button"].tile')), 'the board shows no tile', 'no tile', 'a tile');
    },
  },
];
