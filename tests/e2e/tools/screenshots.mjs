// Screenshots of every page at the smallest window (900 x 600), in both themes, with a long project
// name, a long goal without spaces and 200 sessions; once at scale 1 and once at GDK_SCALE=2. For a
// person to look at, not a test: nothing is compared.
//
//   BUILD_DIR=build node tests/e2e/tools/screenshots.mjs [folder]    # default /tmp/vorn-screenshots
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { xdotool } from '../lib/app.mjs';
import { waitFor } from '../lib/expect.mjs';
import { sleep } from '../lib/processes.mjs';
import { storedProject, storedSession, storeRecords } from '../lib/records.mjs';
import { Sandbox } from '../lib/sandbox.mjs';
import { activateTrayIcon } from '../lib/tray.mjs';
import { encodePng, windowImage } from '../lib/x11.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const build = path.resolve(root, process.env.BUILD_DIR ?? 'build');
const out = path.resolve(process.argv[2] ?? '/tmp/vorn-screenshots');
const WIDTH = 900;
const HEIGHT = 600;
// Waits only guard a hang, as in the tests.
const HANG_MS = 120000;

const PROJECT = 'customer-portal-billing-and-subscriptions-migration-2026';
const GOAL = `Refactor${'TheInvoiceExportPipelineSoThatEveryCsvColumnIsEscaped'.repeat(4)}`;

const log = (text) => process.stderr.write(`screenshots: ${text}\n`);

function makeProject(home) {
  const folder = path.join(home, 'work', PROJECT);
  mkdirSync(path.join(folder, '.claude/skills/release-notes'), { recursive: true });
  mkdirSync(path.join(folder, 'src'), { recursive: true });
  const git = (...args) => execFileSync('git', args, { cwd: folder, stdio: 'ignore' });
  git('init', '-q', '-b', 'main');
  git('config', 'user.email', 'shots@example.invalid');
  git('config', 'user.name', 'Shots');
  writeFileSync(path.join(folder, 'CLAUDE.md'), '# Rules\n\nKeep every change small and tested.\n');
  writeFileSync(
    path.join(folder, '.claude/skills/release-notes/SKILL.md'),
    '---\nname: release-notes\ndescription: Writes the release notes from the merged changes\n---\n\nList what changed.\n',
  );
  writeFileSync(path.join(folder, 'src/invoiceExport.ts'), 'export const columns = ["id", "amount", "customer"];\n');
  git('add', '-A');
  git('commit', '-q', '-m', 'first');
  writeFileSync(
    path.join(folder, 'src/invoiceExport.ts'),
    'export const columns = ["id", "amount", "customer", "vat"];\n',
  );
  writeFileSync(path.join(folder, `src/${'averyveryverylongfilename'.repeat(3)}.ts`), 'export {};\n');
  return folder;
}

async function resize(app, sandbox, scale) {
  xdotool(sandbox, ['windowsize', String(await app.windowId()), String(WIDTH * scale), String(HEIGHT * scale)]);
  await waitFor(() => app.execute(() => [innerWidth, innerHeight]), {
    accept: ([w, h]) => w === WIDTH && h <= HEIGHT,
    timeout: HANG_MS,
    what: `the page at ${WIDTH}x${HEIGHT}`,
  });
}

const heading = (app, text) =>
  waitFor(() => app.execute(() => [...document.querySelectorAll('h1, h2')].map((h) => h.textContent)), {
    accept: (list) => list.some((t) => t.includes(text)),
    timeout: HANG_MS,
    what: `the heading ${text}`,
  });

async function clickTab(app, name) {
  await waitFor(
    () =>
      app.execute((tab) => {
        const button = [...document.querySelectorAll('.pane-head .tab')].find((t) => t.textContent.trim() === tab);
        button?.click();
        return button?.classList.contains('active') ?? false;
      }, name),
    { timeout: HANG_MS, what: `the ${name} tab` },
  );
}

// Both themes of what the main window shows now.
async function shoot(app, dir, name) {
  mkdirSync(dir, { recursive: true });
  const original = await app.execute(() => document.documentElement.getAttribute('data-theme'));
  for (const theme of ['dark', 'light']) {
    await app.executeAsync(function (value, done) {
      document.documentElement.setAttribute('data-theme', value);
      setTimeout(() => requestAnimationFrame(() => done()), 300);
    }, theme);
    writeFileSync(path.join(dir, `${name}-${theme}.png`), Buffer.from(await app.takeScreenshot(), 'base64'));
  }
  await app.execute((value) => {
    if (value === null) document.documentElement.removeAttribute('data-theme');
    else document.documentElement.setAttribute('data-theme', value);
  }, original);
  log(`${path.basename(dir)}/${name}`);
}

const visibleWindows = (app) =>
  xdotool(app.sandbox, ['search', '--onlyvisible', '--pid', String(app.pid()), '--name', ''])
    .split('\n')
    .filter(Boolean)
    .map(Number);

// The panel has no driver: it is shown by the tray icon, its theme switched by its own button (its
// page read the stored theme when it started), and its pixels read from the X server.
async function shootPanel(app, sandbox, dir, scale) {
  await app.execute(() => {
    const prefs = JSON.parse(localStorage.getItem('vorn.prefs.v1') ?? '{}');
    localStorage.setItem('vorn.prefs.v1', JSON.stringify({ ...prefs, theme: 'dark' }));
  });
  const before = visibleWindows(app);
  activateTrayIcon(sandbox, 1000, 20);
  const panel = await waitFor(() => visibleWindows(app).find((id) => !before.includes(id)), {
    timeout: HANG_MS,
    what: 'the tray panel window',
  });
  for (const theme of ['dark', 'light']) {
    // Time for its page to read the sessions and draw.
    await sleep(3000);
    const image = await windowImage(sandbox.display, panel);
    writeFileSync(
      path.join(dir, `tray-panel-${theme}.png`),
      encodePng(image.width, image.height, (row, col) => image.pixel(col, row)),
    );
    // The footer's theme button, from dark to light.
    xdotool(sandbox, ['mousemove', '--window', String(panel), String(222 * scale), String(435 * scale)]);
    xdotool(sandbox, ['click', '1']);
  }
  log(`${path.basename(dir)}/tray-panel`);
}

async function pages(scale) {
  const dir = path.join(out, `scale-${scale}`);
  const sandbox = new Sandbox({ binary: path.join(build, 'bin/vorn'), outputDir: dir, name: `screenshots-${scale}` });
  await sandbox.start();
  try {
    const app = await sandbox.launch({ env: { GDK_SCALE: String(scale) }, readyTimeout: HANG_MS });
    await app.browser.setTimeout({ script: HANG_MS });
    await resize(app, sandbox, scale);
    await heading(app, 'Welcome');
    await shoot(app, dir, 'onboarding-welcome');
    for (const step of ['machine', 'folder', 'ready']) {
      await app.execute(() => [...document.querySelectorAll('.onb-foot button')].at(-1)?.click());
      await sleep(1500);
      await shoot(app, dir, `onboarding-${step}`);
    }
    await app.open('/');
    await app.execute(() => {
      const prefs = JSON.parse(localStorage.getItem('vorn.prefs.v1') ?? '{}');
      localStorage.setItem('vorn.prefs.v1', JSON.stringify({ ...prefs, onboarded: true }));
    });

    const folder = makeProject(sandbox.home);
    const info = await app.invoke('inspect_project', { path: folder });
    const other = path.join(sandbox.home, 'work', `${PROJECT}-second-copy`);
    mkdirSync(other, { recursive: true });
    const otherInfo = await app.invoke('inspect_project', { path: other });
    const projects = [storedProject(info, 'long'), storedProject(otherInfo, 'second', Date.now() - 1000)];
    const sessions = Array.from({ length: 200 }, (_, i) =>
      storedSession(
        `s${i}`,
        i % 3 ? 'long' : 'second',
        i % 3 ? PROJECT : `${PROJECT}-second-copy`,
        i === 1 ? GOAL : `goal ${i}`,
        {
          createdAt: Date.now() - i * 60000,
          branch: i % 2 ? `session/${'branch-name-that-goes-on-'.repeat(3)}${i}` : 'main',
          state: ['queued', 'waiting', 'running', 'failed', 'completed'][i % 5],
          agent: i % 4 ? 'claude' : 'codex',
        },
      ),
    );
    await storeRecords(app, { projects, sessions });
    await app.reload();
    await app.waitForSelector('textarea[aria-label="Session goal"]', HANG_MS);
    await app.execute((goal) => {
      const box = document.querySelector('textarea[aria-label="Session goal"]');
      const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
      set.call(box, goal);
      box.dispatchEvent(new Event('input', { bubbles: true }));
    }, GOAL);
    await shoot(app, dir, 'home');

    await app.open('/projects');
    await heading(app, 'projects');
    await shoot(app, dir, 'projects');

    await app.open('/project/long');
    await clickTab(app, 'Overview');
    await sleep(1500);
    await shoot(app, dir, 'project-overview');
    await clickTab(app, 'Files');
    await app.waitForSelector('button.treerow', HANG_MS);
    await app.execute(() => document.querySelector('button.treerow[title="src"]')?.click());
    await sleep(500);
    await app.execute(() => document.querySelector('button.treerow[title="src/invoiceExport.ts"]')?.click());
    await sleep(1500);
    await shoot(app, dir, 'project-files');
    await clickTab(app, 'Git');
    await app.waitForSelector('[role="button"].srow', HANG_MS);
    await app.execute(() => document.querySelector('[role="button"].srow')?.click());
    await sleep(1500);
    await shoot(app, dir, 'project-git');
    for (const tab of ['Skills', 'Rules']) {
      await clickTab(app, tab);
      await sleep(1000);
      await app.execute(() => document.querySelector('.pane button.srow, .pane button.treerow')?.click());
      await sleep(1000);
      await shoot(app, dir, `project-${tab.toLowerCase()}`);
    }

    await app.open('/session/s1');
    await app.waitForSelector('header.titlebar', HANG_MS);
    // The agent starts and draws its first screen.
    await sleep(5000);
    await shoot(app, dir, 'session');

    await app.open('/sessions');
    await app.waitForSelector('.tile', HANG_MS);
    await sleep(1500);
    await shoot(app, dir, 'sessions-board');
    await app.execute(() => document.querySelector('button[title="List"]')?.click());
    await sleep(1000);
    await shoot(app, dir, 'sessions-list');
    await app.execute(() => document.querySelector('button[title="Board"]')?.click());

    await app.open('/settings');
    await heading(app, 'Settings');
    await shoot(app, dir, 'settings');

    // The panel is shot last; without it the pages' shots still stand.
    await shootPanel(app, sandbox, dir, scale).catch((e) => log(`the tray panel: ${e.message ?? e}`));
  } finally {
    await sandbox.stop();
  }
}

for (const scale of [1, 2]) await pages(scale);
log(`written under ${out}`);
