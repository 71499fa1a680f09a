// One running program driven through its WebDriver session: page helpers for commands, channels,
// the DOM, keys and screenshots.
import { writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { Failure, HANG_GUARD_MS, waitFor } from './expect.mjs';
import { markedProcessesNamed, isAlive, waitUntil } from './processes.mjs';
import { grabScreen, requestClose } from './x11.mjs';

// What every page and asset the program serves carries as its Content-Security-Policy.
export const CONTENT_POLICY =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "object-src 'none'; frame-src 'none'; base-uri 'none'";

const CONTROL = '\uE009';
const SHIFT = '\uE008';

export class CommandError extends Error {
  constructor(cmd, error) {
    super(`${cmd} failed: ${typeof error === 'string' ? error : JSON.stringify(error)}`);
    this.command = cmd;
    this.error = error;
  }
}

export class App {
  constructor({ sandbox, browser, driver, index }) {
    this.sandbox = sandbox;
    this.browser = browser;
    this.driver = driver;
    this.index = index;
    this.closed = false;
    this.shots = 0;
  }

  // The page is loaded, the bridge is there and React has rendered into #root.
  async ready(timeout = 20000) {
    await waitFor(
      () =>
        this.execute(() => ({
          state: document.readyState,
          bridge: typeof window.__DESK__?.invoke === 'function',
          rendered: (document.getElementById('root')?.childElementCount ?? 0) > 0,
        })),
      {
        accept: (s) => s.state === 'complete' && s.bridge && s.rendered,
        timeout,
        what: 'the page loads with the bridge and renders',
        expected: '{ state: "complete", bridge: true, rendered: true }',
      },
    );
    await this.checkContentPolicy();
  }

  // Every page is checked as it loads: it came with the policy, and from now on the page records
  // what the policy refuses it (`violations()`).
  async checkContentPolicy() {
    const served = await this.executeAsync(function (done) {
      (window.__e2eViolations ??= []).length = 0;
      if (!window.__e2eWatchingPolicy) {
        window.__e2eWatchingPolicy = true;
        document.addEventListener('securitypolicyviolation', (e) =>
          window.__e2eViolations.push(`${e.effectiveDirective} ${e.blockedURI}`),
        );
      }
      fetch(location.href).then(
        (r) => done({ policy: r.headers.get('content-security-policy') }),
        (error) => done({ policy: `fetch failed: ${error}` }),
      );
    });
    if (served.policy !== CONTENT_POLICY) {
      throw new Failure(`the content policy of ${await this.path()}`, CONTENT_POLICY, served.policy);
    }
  }

  // What the content policy refused the page since it loaded.
  violations() {
    return this.execute(() => window.__e2eViolations ?? []);
  }

  // A fresh HOME starts in the welcome flow: capture it, then skip it to reach the frame.
  async passOnboarding() {
    const shown = await waitFor(
      () =>
        this.execute(() =>
          document.querySelector('.onb') ? 'onboarding' : document.querySelector('header.titlebar') ? 'frame' : null,
        ),
      { timeout: 10000, what: 'the welcome flow or the frame', expected: '"onboarding" or "frame"' },
    );
    if (shown === 'frame') return;
    await this.capture('onboarding');
    await this.click('.onb-foot button.ghost');
    await this.waitForSelector('header.titlebar');
  }

  execute(fn, ...args) {
    return this.browser.execute(fn, ...args);
  }

  executeAsync(fn, ...args) {
    return this.browser.executeAsync(fn, ...args);
  }

  // Calls a command through the page's bridge; resolves with { ok, value } or { ok: false, rejection }.
  // (Not `error`: the WebDriver client takes any result with an `error` key for a protocol error.)
  settle(cmd, args = {}) {
    return this.executeAsync(
      function (name, payload, done) {
        window.__DESK__.invoke(name, JSON.parse(JSON.stringify(payload))).then(
          (value) => done({ ok: true, value: value === undefined ? null : value }),
          (error) => done({ ok: false, rejection: typeof error === 'string' ? error : { notText: String(error) } }),
        );
      },
      cmd,
      args,
    );
  }

  async invoke(cmd, args = {}) {
    const outcome = await this.settle(cmd, args);
    if (!outcome.ok) throw new CommandError(cmd, outcome.rejection);
    return outcome.value;
  }

  // pty_spawn with a channel whose messages the page keeps under the terminal id.
  spawnTerminal({ id, cwd, program, args = [], cols = 80, rows = 24 }) {
    return this.executeAsync(
      function (spawn, done) {
        const e2e = (window.__e2e ??= { logs: {} });
        const log = (e2e.logs[spawn.id] = []);
        const channel = window.__DESK__.channel((message) => log.push(message));
        const payload = JSON.parse(JSON.stringify({ ...spawn, onEvent: channel }));
        window.__DESK__.invoke('pty_spawn', payload).then(
          (value) => done({ ok: true, value: value === undefined ? null : value }),
          (error) => done({ ok: false, rejection: error }),
        );
      },
      { id, cwd, program, args, cols, rows },
    );
  }

  // The messages received so far on the channel of terminal `id`.
  async messages(id) {
    return (await this.execute((key) => window.__e2e?.logs?.[key] ?? null, id)) ?? [];
  }

  // The text of every Data message of terminal `id`, joined.
  async output(id) {
    const messages = await this.messages(id);
    return Buffer.concat(messages.filter((m) => m.type === 'Data').map((m) => Buffer.from(m.b64, 'base64'))).toString();
  }

  waitForOutput(id, pattern, timeout = 10000) {
    return waitFor(() => this.output(id), {
      accept: (text) => pattern.test(text),
      timeout,
      what: `output of terminal ${id}`,
      expected: `text matching ${pattern}`,
    });
  }

  path() {
    return this.execute(() => location.pathname);
  }

  waitForPath(route, timeout = 5000) {
    return waitFor(() => this.path(), { accept: (p) => p === route, timeout, what: 'the route', expected: route });
  }

  // What the native side does to steer the page (the tray's navigation).
  navigate(route) {
    return this.execute((r) => window.dispatchEvent(new CustomEvent('vorn:navigate', { detail: r })), route);
  }

  // Loads the page anew on `route`, as typing the address would.
  async open(route) {
    const base = await this.execute(() => `${location.protocol}//${location.host}`);
    await this.browser.navigateTo(`${base}${route}`);
    await this.ready();
  }

  async reload() {
    await this.browser.refresh();
    await this.ready();
  }

  text(selector) {
    return this.execute((s) => document.querySelector(s)?.textContent ?? null, selector);
  }

  exists(selector) {
    return this.execute((s) => document.querySelector(s) !== null, selector);
  }

  waitForSelector(selector, timeout = 10000) {
    return waitFor(() => this.exists(selector), { timeout, what: `an element ${selector}`, expected: 'present' });
  }

  async click(selector) {
    const element = await this.browser.$(selector);
    await element.waitForExist({ timeout: 10000 });
    await element.click();
  }

  // Presses `key` with Control (and Shift when asked) held, as real key events through the driver.
  async control(key, { shift = false } = {}) {
    const held = shift ? [CONTROL, SHIFT] : [CONTROL];
    await this.browser.performActions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          ...held.map((value) => ({ type: 'keyDown', value })),
          { type: 'keyDown', value: key },
          { type: 'keyUp', value: key },
          ...held.reverse().map((value) => ({ type: 'keyUp', value })),
        ],
      },
    ]);
    await this.browser.releaseActions();
  }

  async typeKeys(text) {
    await this.browser.keys(text.split(''));
  }

  localStorage(key) {
    return this.execute((k) => localStorage.getItem(k), key);
  }

  async screenshot(name) {
    const dir = this.sandbox.outputDir;
    mkdirSync(dir, { recursive: true });
    const file = path.join(dir, `${String(++this.sandbox.shots).padStart(2, '0')}-${name}.png`);
    writeFileSync(file, Buffer.from(await this.takeScreenshot(), 'base64'));
    return file;
  }

  // WebKit answers a screenshot after the page's next paint, and a page painted without compositing
  // paints only when something on it changes: an invisible change every 50 ms brings that paint.
  async takeScreenshot() {
    await this.execute(() => {
      const dot = document.createElement('div');
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none';
      document.documentElement.append(dot);
      let ticks = 0;
      const timer = setInterval(() => {
        dot.style.opacity = ticks++ % 2 ? '0' : '0.001';
      }, 50);
      window.__e2eShotDone = () => {
        clearInterval(timer);
        dot.remove();
      };
    });
    try {
      return await this.browser.takeScreenshot();
    } finally {
      await this.execute(() => window.__e2eShotDone?.()).catch(() => {});
    }
  }

  // One screenshot per theme; the page's own theme is put back afterwards.
  async capture(name) {
    const original = await this.execute(() => document.documentElement.getAttribute('data-theme'));
    const files = [];
    for (const theme of ['dark', 'light']) {
      await this.executeAsync(function (value, done) {
        document.documentElement.setAttribute('data-theme', value);
        // Colour transitions take up to 0.16 s; shoot after they end.
        setTimeout(() => requestAnimationFrame(() => done()), 250);
      }, theme);
      files.push(await this.screenshot(`${name}-${theme}`));
    }
    await this.execute((value) => {
      if (value === null) document.documentElement.removeAttribute('data-theme');
      else document.documentElement.setAttribute('data-theme', value);
    }, original);
    return files;
  }

  // The program's own process (the one the driver started through the exit-status wrapper).
  pid() {
    const pids = markedProcessesNamed(this.sandbox.tag, path.basename(this.sandbox.binary));
    return pids.length ? Math.max(...pids) : null;
  }

  // The X window of the main window: the program's visible top-level window.
  async windowId() {
    const pid = this.pid();
    const found = await waitFor(
      () => xdotool(this.sandbox, ['search', '--onlyvisible', '--pid', String(pid), '--name', '.']),
      { accept: (out) => out.trim() !== '', timeout: 10000, what: `a visible window of process ${pid}` },
    );
    return Number(found.trim().split('\n')[0]);
  }

  requestClose(windowId) {
    return requestClose(this.sandbox.display, windowId);
  }

  // Asks the program to quit the way the tray panel does and waits for its exit status.
  async quit() {
    const pid = this.pid();
    await this.settle('app_quit').catch(() => null); // the answer may be lost with the page
    const gone = await waitUntil(() => pid === null || !isAlive(pid), HANG_GUARD_MS);
    if (!gone) throw new Failure('app_quit ends the process', 'the process gone', `process ${pid} still running`);
    const code = await this.sandbox.waitForExit(this.index);
    await this.close();
    return code;
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    try {
      await this.browser.deleteSession();
    } catch {
      // the driver may already have stopped the program
    }
    try {
      process.kill(-this.driver.record.child.pid, 'SIGTERM');
    } catch {
      // gone
    }
  }

  // A screenshot for a failure: the web view if the session still answers, else the X screen.
  async failureShot(file) {
    if (!this.closed) {
      try {
        writeFileSync(file, Buffer.from(await this.takeScreenshot(), 'base64'));
        return file;
      } catch {
        // fall back to the screen
      }
    }
    await grabScreen(this.sandbox.display, file);
    return file;
  }
}

export function xdotool(sandbox, args) {
  try {
    return execFileSync('xdotool', args, { env: sandbox.env(), encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    return error.stdout ?? '';
  }
}

// Real key events (XTEST) reach the focused X window; without a window manager the focus is set by
// hand. Keys sent through the driver reach only the web view, never the window's own shortcuts.
export async function pressKeysIn(sandbox, windowId, keys) {
  await waitFor(
    () => {
      xdotool(sandbox, ['windowfocus', '--sync', String(windowId)]);
      return Number(xdotool(sandbox, ['getwindowfocus']).trim());
    },
    { accept: (focused) => focused === windowId, what: 'the keyboard focus before a key', expected: String(windowId) },
  );
  xdotool(sandbox, ['key', keys]);
}

// Ctrl+W through X input, and the main window waited for until it is unmapped.
export async function hideWithCtrlW(sandbox, windowId) {
  await pressKeysIn(sandbox, windowId, 'ctrl+w');
  await waitFor(() => xwininfo(sandbox, windowId), {
    accept: (s) => !s.mapped,
    what: 'the main window after Ctrl+W',
    expected: 'unmapped (hidden)',
  });
}

export function xwininfo(sandbox, windowId) {
  const out = execFileSync('xwininfo', ['-id', String(windowId)], { env: sandbox.env(), encoding: 'utf8' });
  const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
    mapped: /Map State:\s+IsViewable/.test(out),
  };
}
