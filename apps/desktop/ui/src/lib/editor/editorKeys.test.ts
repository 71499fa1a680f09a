import { describe, expect, it } from 'vitest';
import {
  editorCommandOf,
  INDENT,
  isModifierKey,
  replaceSelection,
  runKey,
  type EditorCommand,
  type KeyPress,
} from './editorKeys';

const press = (key: string, mods: Partial<Omit<KeyPress, 'key'>> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('editorCommandOf', () => {
  it.each([
    ['Ctrl+S saves', press('s', { ctrlKey: true }), { kind: 'save' }],
    ['Command+S saves', press('s', { metaKey: true }), { kind: 'save' }],
    ['Ctrl+Shift+S saves', press('S', { ctrlKey: true, shiftKey: true }), { kind: 'save' }],
    ['Ctrl+Z undoes', press('z', { ctrlKey: true }), { kind: 'undo' }],
    ['Command+Z undoes', press('z', { metaKey: true }), { kind: 'undo' }],
    ['Ctrl+Shift+Z redoes', press('Z', { ctrlKey: true, shiftKey: true }), { kind: 'redo' }],
    ['Ctrl+Y redoes', press('y', { ctrlKey: true }), { kind: 'redo' }],
    ['Command+Y redoes', press('y', { metaKey: true }), { kind: 'redo' }],
    ['Ctrl+A selects all', press('a', { ctrlKey: true }), { kind: 'selectAll' }],
    ['Ctrl+Shift+A is left alone', press('A', { ctrlKey: true, shiftKey: true }), null],
    ['Ctrl+Home goes to the start', press('Home', { ctrlKey: true }), { kind: 'toStart', extend: false }],
    [
      'Ctrl+Shift+End selects to the end',
      press('End', { ctrlKey: true, shiftKey: true }),
      { kind: 'toEnd', extend: true },
    ],
    ['PageDown moves a page down', press('PageDown'), { kind: 'page', down: true, extend: false }],
    [
      'Shift+PageUp selects a page up',
      press('PageUp', { shiftKey: true }),
      { kind: 'page', down: false, extend: true },
    ],
    ['Alt+PageDown is left alone', press('PageDown', { altKey: true }), null],
    ['Ctrl+PageDown is left alone', press('PageDown', { ctrlKey: true }), null],
    ['Tab indents', press('Tab'), { kind: 'indent' }],
    ['Shift+Tab indents', press('Tab', { shiftKey: true }), { kind: 'indent' }],
    ['a plain z is typed', press('z'), null],
    ['a plain s is typed', press('s'), null],
    ['Home alone is the field own', press('Home'), null],
    ['Enter is the field own', press('Enter'), null],
    ['Alt+Z is typed', press('z', { altKey: true }), null],
  ])('%s', (_, key, command) => {
    expect(editorCommandOf(key)).toEqual(command);
  });
});

describe('isModifierKey', () => {
  it.each([
    ['Shift', true],
    ['Control', true],
    ['Alt', true],
    ['Meta', true],
    ['a', false],
    ['Tab', false],
  ])('%s: %s', (key, modifier) => {
    expect(isModifierKey(key)).toBe(modifier);
  });
});

describe('replaceSelection', () => {
  it.each([
    ['at a caret', 'ab', [1, 1], INDENT, 'a  b', [3, 3]],
    ['over a selection', 'ab', [1, 2], INDENT, 'a  ', [3, 3]],
    ['over everything', 'abc', [0, 3], 'x', 'x', [1, 1]],
    ['at the end', 'ab', [2, 2], '\n', 'ab\n', [3, 3]],
  ] as const)('%s', (_, text, selection, inserted, after, caret) => {
    expect(replaceSelection(text, selection, inserted)).toEqual({ text: after, selection: caret });
  });
});

describe('runKey', () => {
  it.each([
    ['a command the surface runs', press('z', { ctrlKey: true }), true, [{ kind: 'undo' }]],
    [
      'with what the command carries',
      press('End', { ctrlKey: true, shiftKey: true }),
      true,
      [{ kind: 'toEnd', extend: true }],
    ],
    ['a command the surface leaves to its host', press('s', { ctrlKey: true }), false, []],
    ['a key that is no command', press('q'), false, []],
  ])('%s', (_, key, taken, ran) => {
    const run: EditorCommand[] = [];
    let prevented = false;
    const event = { ...key, preventDefault: () => (prevented = true) };
    const handlers = { undo: (c: EditorCommand) => run.push(c), toEnd: (c: EditorCommand) => run.push(c) };
    expect(runKey(event, handlers)).toBe(taken);
    expect(run).toEqual(ran);
    expect(prevented).toBe(taken);
  });
});
