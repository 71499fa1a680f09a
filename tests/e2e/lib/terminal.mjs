// Reading the session page's terminal: the emulator may draw on a canvas, so its buffer is read instead.
import { waitFor } from './expect.mjs';
import { sleep } from './processes.mjs';

export const HOST = '[data-testid="terminal-host"]';

// The terminal's buffer as text, or null while no terminal is mounted.
export function terminalText(app) {
  return app.execute((host) => {
    const term = document.querySelector(host)?.terminal;
    if (!term) return null;
    const buffer = term.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i)?.translateToString(true) ?? '');
    return lines.join('\n').trimEnd();
  }, HOST);
}

export function waitForTerminal(app, pattern, what, timeout = 10000) {
  return waitFor(() => terminalText(app), {
    accept: (text) => typeof text === 'string' && pattern.test(text),
    timeout,
    what,
    expected: `terminal text matching ${pattern}`,
  });
}

// Keys typed one at a time as real key events, then Enter; the terminal has focus after a click.
export async function typeLine(app, text) {
  await app.click(HOST);
  await app.typeKeys(text);
  await app.typeKeys('\uE007');
}

// Leaves the session page for the sessions list for `awayMs`, then comes back to `route`.
export async function leaveAndReturn(app, route, awayMs) {
  await app.navigate('/sessions');
  await app.waitForPath('/sessions');
  await sleep(awayMs);
  await app.navigate(route);
  await app.waitForPath(route);
}

// Times, in the page, from the next key press to the first parsed output that puts `text` on screen.
export function watchKeyEcho(app, text) {
  return app.execute(
    (host, text) => {
      const term = document.querySelector(host).terminal;
      const echo = (window.__echo = { start: null, took: null });
      const onKey = () => (echo.start ??= performance.now());
      document.addEventListener('keydown', onKey, { capture: true, once: true });
      const parsed = term.onWriteParsed(() => {
        const buffer = term.buffer.active;
        for (let y = 0; y < buffer.length; y++) {
          if (!buffer.getLine(y)?.translateToString(true).includes(text)) continue;
          if (echo.start !== null) echo.took = Math.round(performance.now() - echo.start);
          parsed.dispose();
          return;
        }
      });
    },
    HOST,
    text,
  );
}
