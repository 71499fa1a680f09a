import claudeExit from './fixtures/terminal/claude/exit.ansi?raw';
import claudeResize from './fixtures/terminal/claude/resize-100x30.ansi?raw';
import claudeStart from './fixtures/terminal/claude/start.ansi?raw';
import claudeTyped from './fixtures/terminal/claude/typed-line.ansi?raw';
import codexExit from './fixtures/terminal/codex/exit.ansi?raw';
import codexKey from './fixtures/terminal/codex/key-down.ansi?raw';
import codexResize from './fixtures/terminal/codex/resize-100x30.ansi?raw';
import codexStart from './fixtures/terminal/codex/start.ansi?raw';

// Output of the real claude and codex CLIs, recorded in an 80 × 24 terminal, in the order it came:
// the start screen, a key (codex: Down) or a typed line (claude), a resize to 100 × 30, and the end
// after two Ctrl+C.
const recordings = {
  'codex/start': codexStart,
  'codex/key-down': codexKey,
  'codex/resize-100x30': codexResize,
  'codex/exit': codexExit,
  'claude/start': claudeStart,
  'claude/typed-line': claudeTyped,
  'claude/resize-100x30': claudeResize,
  'claude/exit': claudeExit,
};
export type Recording = keyof typeof recordings;

export const recorded = (...parts: Recording[]): Uint8Array =>
  new TextEncoder().encode(parts.map((part) => recordings[part]).join(''));
