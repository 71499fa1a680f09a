import { render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('../test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('../test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('../test/fakeXterm')).FakeWebglAddon }));

const writes = () => fakeDesk.callsOf('pty_write').map((c) => (c.args as { data: string }).data);

describe('TerminalView keys', () => {
  // In a terminal Ctrl+letter is the program's; only the Shift form of a frame shortcut is the frame's.
  it.each<[string, KeyboardEventInit & { key: string }, string | null]>([
    ['a letter', { key: 'a', code: 'KeyA' }, 'a'],
    ['Ctrl+K', { key: 'k', code: 'KeyK', ctrlKey: true }, '\x0b'],
    ['Ctrl+N', { key: 'n', code: 'KeyN', ctrlKey: true }, '\x0e'],
    ['Ctrl+C', { key: 'c', code: 'KeyC', ctrlKey: true }, '\x03'],
    ['Ctrl+Shift+K (the palette)', { key: 'K', code: 'KeyK', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+Shift+N (home)', { key: 'N', code: 'KeyN', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+Shift+, (settings)', { key: '<', code: 'Comma', ctrlKey: true, shiftKey: true }, null],
  ])('%s', async (name, key, sent) => {
    const [{ TerminalView }, { fakeTerminals }] = await Promise.all([
      import('./TerminalView'),
      import('../test/fakeXterm'),
    ]);
    fakeTerminals.length = 0;
    // A terminal of its own per case: the page keeps each terminal's emulator by its id.
    render(<TerminalView ptyId={`t ${name}`} cwd="/work" program="/bin/sh" />);
    await waitFor(() => expect(fakeDesk.callsOf('pty_spawn')).toHaveLength(1));
    const term = fakeTerminals.at(-1)!;
    expect(term.press(key)).toBe(sent !== null);
    // A key typed after it is the order's witness: what was sent for the first comes before it.
    term.press({ key: 'z', code: 'KeyZ' });
    await waitFor(() => expect(writes()).toEqual(sent === null ? ['z'] : [sent, 'z']));
  });
});
