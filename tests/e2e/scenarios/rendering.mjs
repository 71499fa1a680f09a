// Hidden windows do no rendering work: once the main window is hidden, or covered whole by another
// window, its page is hidden, its animations (the particle field, the pulsing dots, the terminal)
// stop, its timers keep running, and everything runs again when it is shown. What it costs is a row
// of make bench.
import { xwininfo } from '../lib/app.mjs';
import { coverScreen, windowImage } from '../lib/x11.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storedSession, storeRecords } from '../lib/records.mjs';
import { gitFolder } from '../lib/repos.mjs';

const PERIOD_MS = 700;

async function hide(app, windowId) {
  await app.requestClose(windowId);
  await waitFor(() => xwininfo(app.sandbox, windowId), {
    accept: (s) => !s.mapped,
    what: 'the main window',
    expected: 'unmapped',
  });
}

async function show(app, windowId) {
  await app.invoke('tray_open', {});
  await waitFor(() => xwininfo(app.sandbox, windowId), {
    accept: (s) => s.mapped,
    what: 'the main window',
    expected: 'mapped',
  });
}

// Animation frames the page gets in `ms`.
const framesIn = (app, ms) =>
  app.executeAsync(function (span, done) {
    let frames = 0;
    const count = () => {
      frames++;
      id = requestAnimationFrame(count);
    };
    let id = requestAnimationFrame(count);
    setTimeout(() => {
      cancelAnimationFrame(id);
      done(frames);
    }, span);
  }, ms);

// Starts an interval timer in the page; `gaps` reads the times between its ticks.
const startTicks = (app) =>
  app.execute((period) => {
    window.__ticks = [];
    setInterval(() => window.__ticks.push(performance.now()), period);
  }, PERIOD_MS);
const gaps = (app) => app.execute(() => window.__ticks.slice(1).map((t, i) => t - window.__ticks[i]));

const visibility = (app) => app.execute(() => document.visibilityState);

// The page's endless animations (the pulsing dots, spinners, the terminal's cursor) with the time
// each has reached.
const endless = (app) =>
  app.execute(() =>
    document
      .getAnimations()
      .filter((a) => a.effect?.getTiming().iterations === Infinity)
      .map((a) => ({ name: a.animationName ?? a.id, time: a.currentTime })),
  );

// None of the endless animations moves on while the page is hidden.
async function expectEndlessStill(app, screen) {
  const before = await endless(app);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  expectEqual(await endless(app), before, `the endless animations with ${screen} (their times)`);
  return before.length;
}

async function expectIdle(app, screen) {
  expectEqual(await framesIn(app, 500), 0, `animation frames with ${screen}`);
}

async function expectIdleWhileHidden(app, windowId, screen, whileHidden = async () => {}, { animated = false } = {}) {
  if (animated) {
    const running = await endless(app);
    expectTrue(running.length > 0, `endless animations on ${screen} while shown`, 'at least one', running);
  }
  await hide(app, windowId);
  expectEqual(await visibility(app), 'hidden', `the page's visibility with ${screen} hidden`);
  await expectEndlessStill(app, `${screen} hidden`);
  await expectIdle(app, `${screen} hidden`);
  await whileHidden();
  await show(app, windowId);
  expectEqual(
    await app.execute(() => document.visibilityState),
    'visible',
    `the page's visibility with ${screen} shown again`,
  );
  await waitFor(() => framesIn(app, 300), {
    accept: (n) => n > 0,
    what: `animation frames with ${screen} shown again`,
    expected: 'frames again',
  });
}

export const tests = [
  {
    name: 'a hidden main window stops the welcome flow, the pulsing dots and the terminal, and keeps its timers running',
    timeout: 150000,
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.waitForSelector('.onb canvas');
      const windowId = await app.windowId();
      await startTicks(app);
      // Hidden long enough for the timer to tick eight times, past the nesting depth at which
      // WebKit would start aligning a hidden page's timers to whole seconds.
      const ticked = [];
      await expectIdleWhileHidden(app, windowId, 'the welcome flow', async () => {
        ticked.push(
          ...(await waitFor(() => gaps(app), {
            accept: (g) => g.length >= 8,
            timeout: 15000,
            what: 'ticks while hidden',
          })),
        );
      });
      expectTrue(ticked.length >= 8, 'an interval timer of the page while it was hidden', 'ticking', ticked);

      await app.click('.onb-foot button.ghost');
      await app.waitForSelector('header.titlebar');
      const folder = gitFolder(sandbox, 'shop');
      const info = await app.invoke('inspect_project', { path: folder });
      await storeRecords(app, {
        projects: [storedProject(info, 'p1')],
        sessions: [storedSession('s1', 'p1', info.name, 'idle')],
      });
      await app.open('/session/s1');
      await waitFor(() => app.invoke('pty_running'), {
        accept: (r) => r.includes('s1-agent'),
        what: 'the agent',
        expected: 'running',
      });
      await app.waitForSelector('.dot.pulse');
      await expectIdleWhileHidden(app, windowId, 'a session page', undefined, { animated: true });
    },
  },
  {
    name: 'a main window covered whole by another window stops rendering, and uncovered draws again and keeps its keys',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.waitForSelector('.onb canvas');
      const windowId = await app.windowId();
      const focused = await app.execute(() => document.hasFocus());
      const uncover = await coverScreen(sandbox.display);
      try {
        await waitFor(() => visibility(app), {
          accept: (v) => v === 'hidden',
          what: 'the covered page',
          expected: 'hidden',
        });
        await expectEndlessStill(app, 'the welcome flow covered');
        await expectIdle(app, 'the welcome flow covered');
      } finally {
        await uncover();
      }
      await waitFor(() => visibility(app), {
        accept: (v) => v === 'visible',
        what: 'the uncovered page',
        expected: 'visible',
      });
      await waitFor(() => framesIn(app, 300), {
        accept: (n) => n > 0,
        what: 'animation frames once uncovered',
        expected: 'frames again',
      });
      // The page's dark background is drawn again where the view sits (not the window's own grey).
      await waitFor(async () => (await windowImage(sandbox.display, windowId)).pixel(4, 300), {
        accept: (p) => ((p >> 16) & 255) < 0x30 && ((p >> 8) & 255) < 0x30 && (p & 255) < 0x30,
        what: 'a pixel of the uncovered window',
        expected: 'the page background',
      });
      expectEqual(await app.execute(() => document.hasFocus()), focused, 'keyboard focus of the page once uncovered');
    },
  },
];
