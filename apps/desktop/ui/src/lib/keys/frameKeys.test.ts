import { describe, expect, it } from 'vitest';
import { frameShortcut, isInTerminal, type FrameAction } from './frameKeys';

const press = (
  key: string,
  code: string,
  mods: { ctrl?: boolean; meta?: boolean; shift?: boolean },
  type = 'keydown',
) => ({
  key,
  code,
  type,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
});

describe('frame shortcuts', () => {
  it.each<[string, ReturnType<typeof press>, boolean, FrameAction | undefined]>([
    ['Ctrl+K outside a terminal', press('k', 'KeyK', { ctrl: true }), false, 'palette'],
    ['Ctrl+Shift+K outside a terminal', press('K', 'KeyK', { ctrl: true, shift: true }), false, 'palette'],
    ['Ctrl+, outside a terminal', press(',', 'Comma', { ctrl: true }), false, 'settings'],
    ['Meta+N outside a terminal', press('n', 'KeyN', { meta: true }), false, 'home'],
    ['Ctrl+K in a terminal goes to the program', press('k', 'KeyK', { ctrl: true }), true, undefined],
    ['Ctrl+N in a terminal goes to the program', press('n', 'KeyN', { ctrl: true }), true, undefined],
    ['Ctrl+Shift+K in a terminal', press('K', 'KeyK', { ctrl: true, shift: true }), true, 'palette'],
    ['Ctrl+Shift+N in a terminal', press('N', 'KeyN', { ctrl: true, shift: true }), true, 'home'],
    ['Ctrl+Shift+comma, read as "<"', press('<', 'Comma', { ctrl: true, shift: true }), true, 'settings'],
    ['Ctrl+Shift+C stays the terminal’s', press('C', 'KeyC', { ctrl: true, shift: true }), true, undefined],
    ['K alone', press('k', 'KeyK', {}), false, undefined],
    ['Shift+K without Control', press('K', 'KeyK', { shift: true }), true, undefined],
    ['the key going up', press('K', 'KeyK', { ctrl: true, shift: true }, 'keyup'), true, undefined],
  ])('%s', (_, event, inTerminal, action) => {
    expect(frameShortcut(event, inTerminal)).toBe(action);
  });

  it('counts the focus as in a terminal anywhere inside the emulator’s element', () => {
    const term = document.createElement('div');
    term.className = 'xterm';
    const textarea = document.createElement('textarea');
    term.append(textarea);
    expect(isInTerminal(textarea)).toBe(true);
    expect(isInTerminal(document.createElement('textarea'))).toBe(false);
    expect(isInTerminal(null)).toBe(false);
  });
});
