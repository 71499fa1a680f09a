// Reading the session page's terminal: the emulator may draw on a canvas, so its buffer is read instead.
import { waitFor } from './expect.mjs';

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
