// The welcome flow on a first start, its keys, and the two resets of the settings page.
import { xdotool } from '../lib/app.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';

const ESCAPE = '\uE00C';
const ENTER = '\uE007';

const prefs = async (app) => JSON.parse((await app.localStorage('vorn.prefs.v1')) ?? '{}');
const heading = (app) => app.text('.onb-h');

function waitForHeading(app, text) {
  return waitFor(() => heading(app), { accept: (h) => h === text, what: 'the welcome step', expected: text });
}

// The frame, not the welcome flow, is on screen.
async function waitForFrame(app) {
  await app.waitForSelector('header.titlebar');
  expectEqual(await app.exists('.onb'), false, 'the welcome flow is gone');
}

async function clickButton(app, text) {
  const found = await app.execute((label) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === label);
    if (!button) return false;
    button.setAttribute('data-e2e-target', '');
    return true;
  }, text);
  expectTrue(found, `a button "${text}"`, 'present', 'absent');
  await app.click('[data-e2e-target]');
  await app.execute(() => document.querySelector('[data-e2e-target]')?.removeAttribute('data-e2e-target'));
}

// The detected agents and tools add rows as they arrive, moving the buttons below them: a click
// waits for them, or it lands where a button was.
function waitForSettingsRows(app) {
  return waitFor(() => app.execute(() => document.querySelectorAll('[role="group"]').length), {
    accept: (n) => n >= 15,
    what: 'settings rows with the detected agents and tools',
    expected: 'at least 15 rows',
  });
}

// The flow's box scrolled to its top and to its end: where its inner column begins and ends then.
function flowExtent(app) {
  return app.execute(() => {
    const box = document.querySelector('.onb');
    const inner = () => document.querySelector('.onb-inner').getBoundingClientRect();
    box.scrollTop = 0;
    const top = inner().top;
    box.scrollTop = box.scrollHeight;
    const bottom = inner().bottom;
    box.scrollTop = 0;
    return { top, bottom, height: box.clientHeight, scrolls: box.scrollHeight > box.clientHeight };
  });
}

async function resizeWindow(app, sandbox, width, height) {
  xdotool(sandbox, ['windowsize', String(await app.windowId()), String(width), String(height)]);
  await waitFor(() => app.execute(() => [innerWidth, innerHeight]), {
    accept: ([w, h]) => w === width && h <= height,
    what: `the page after resizing the window to ${width}x${height}`,
    expected: `${width} wide`,
  });
}

export const tests = [
  {
    name: 'a first start walks the four steps and finishing opens the home page',
    async run(sandbox) {
      const app = await sandbox.launch();
      await waitForHeading(app, 'Welcome to Vorn');
      await app.capture('welcome');

      await clickButton(app, 'Continue');
      await waitForHeading(app, "What's on this machine");
      // The stand-in agents answer --version; gemini is not on the sandbox's PATH.
      const rows = await waitFor(
        () => app.execute(() => [...document.querySelectorAll('.onb-row')].map((r) => r.textContent)),
        { accept: (list) => list.length >= 3, what: 'the detected agents and tools', expected: 'three rows or more' },
      );
      expectEqual(
        rows.slice(0, 3).map((r) => /ready$|missing$/.exec(r)?.[0]),
        ['ready', 'ready', 'missing'],
        'agent tags',
      );
      expectTrue(
        rows.some((r) => r.startsWith('git') && r.endsWith('ok')),
        'git is found',
        'a git row ending in ok',
        rows,
      );
      await app.capture('machine');

      await clickButton(app, 'Continue');
      await waitForHeading(app, 'Add your first project');
      await app.capture('first-project');

      await clickButton(app, 'Continue');
      await waitForHeading(app, 'How should sessions start?');
      await app.capture('defaults');
      await clickButton(app, 'Light');
      await clickButton(app, 'Start working');
      await waitForFrame(app);
      expectEqual(await app.path(), '/', 'the route after finishing');
      const stored = await prefs(app);
      expectEqual([stored.onboarded, stored.theme], [true, 'light'], 'stored preferences');

      await app.reload();
      await waitForFrame(app);
    },
  },
  {
    name: 'at the smallest window every step fits with its buttons in view; a roomy window centres it',
    async run(sandbox) {
      const app = await sandbox.launch();
      await waitForHeading(app, 'Welcome to Vorn');
      const roomy = await flowExtent(app);
      expectTrue(
        !roomy.scrolls && Math.abs(roomy.top - (roomy.height - roomy.bottom)) <= 1,
        'the welcome step in the 1360x860 window is centred',
        'no scrolling, equal space above and below',
        roomy,
      );

      await resizeWindow(app, sandbox, 900, 600);
      const cards = [];
      for (const step of [
        'Welcome to Vorn',
        "What's on this machine",
        'Add your first project',
        'How should sessions start?',
      ]) {
        await waitForHeading(app, step);
        const extent = await flowExtent(app);
        expectTrue(
          extent.top >= 0 && extent.bottom <= extent.height,
          `"${step}" at 900x600 can be scrolled to its top and to its end`,
          'top ≥ 0 at the start, bottom ≤ the box height at the end',
          extent,
        );
        // The card keeps one height from step to step, its buttons in the window; a long step
        // scrolls inside it.
        cards.push(
          await app.execute(() => ({
            card: Math.round(document.querySelector('.onb-card').getBoundingClientRect().height),
            footInView: document.querySelector('.onb-foot').getBoundingClientRect().bottom <= innerHeight,
          })),
        );
        await app.screenshot(`900x600-step-${step.split(' ')[0].toLowerCase()}`);
        if (step !== 'How should sessions start?') await clickButton(app, 'Continue');
      }
      expectTrue(
        cards.every((c) => c.footInView && c.card === cards[0].card),
        'every step at 900x600: one card height, its buttons in view',
        'equal heights, buttons in view',
        cards,
      );
      const body = await app.execute(() => {
        const b = document.querySelector('.onb-body');
        return { scrolls: b.scrollHeight > b.clientHeight, top: b.scrollTop };
      });
      expectTrue(
        body.scrolls && body.top === 0,
        'the defaults step at 900x600 scrolls inside its card, starting at its top',
        'scrolls, top 0',
        body,
      );
    },
  },
  {
    name: 'Enter moves on and Escape finishes from any step',
    async run(sandbox) {
      const app = await sandbox.launch();
      await waitForHeading(app, 'Welcome to Vorn');
      await app.browser.keys([ENTER]);
      await waitForHeading(app, "What's on this machine");
      await app.browser.keys([ENTER]);
      await waitForHeading(app, 'Add your first project');
      await app.browser.keys([ESCAPE]);
      await waitForFrame(app);
      expectEqual(await app.path(), '/', 'the route after Escape');
      expectEqual((await prefs(app)).onboarded, true, 'onboarded after Escape');
    },
  },
  {
    name: 'Reset keeps the welcome flow done; Replay shows it again after the reload',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.execute(() => {
        localStorage.setItem(
          'vorn.projects.v1',
          JSON.stringify([{ name: 'kept', path: '/tmp/kept', is_git: false, branch: null, id: 'p1', addedAt: 1 }]),
        );
        const stored = JSON.parse(localStorage.getItem('vorn.prefs.v1') ?? '{}');
        localStorage.setItem(
          'vorn.prefs.v1',
          JSON.stringify({ ...stored, theme: 'light', agent: 'codex', wrapLines: true }),
        );
      });
      await app.navigate('/settings');
      await app.reload();
      await app.waitForPath('/settings');
      await waitFor(() => app.text('main h1'), {
        accept: (t) => t === 'Settings',
        what: 'the settings page',
        expected: 'Settings',
      });
      expectEqual(
        await app.execute(() => document.documentElement.getAttribute('data-theme')),
        'light',
        'theme before Reset',
      );
      await waitForSettingsRows(app);
      await app.capture('settings');

      await clickButton(app, 'Reset');
      expectEqual(
        await app.execute(() => document.documentElement.getAttribute('data-theme')),
        null,
        'theme after Reset',
      );
      const reset = await prefs(app);
      expectEqual(
        [reset.theme, reset.agent, reset.wrapLines, reset.onboarded],
        ['system', 'claude', false, true],
        'reset preferences',
      );
      await app.reload();
      await waitForFrame(app);
      await waitForSettingsRows(app);

      await clickButton(app, 'Replay');
      await app.ready();
      await waitForHeading(app, 'Welcome to Vorn');
      expectEqual((await prefs(app)).onboarded, false, 'onboarded after Replay');
      const projects = JSON.parse((await app.localStorage('vorn.projects.v1')) ?? '[]');
      expectEqual(
        projects.map((p) => p.id),
        ['p1'],
        'projects after Replay',
      );
    },
  },
];
