import { describe, expect, it } from 'vitest';
import { changeBetween, EditHistory } from './editHistory';

// Applies each [before, after, time] edit of a window that starts at offset 0, as a text area's input.
function edited(steps: [string, string, number][]) {
  const history = new EditHistory();
  for (const [before, after, time] of steps) history.record(changeBetween(before, after, 0, time)!);
  return history;
}

describe('EditHistory', () => {
  it('finds the one edit between two texts, placed at the window offset', () => {
    expect(changeBetween('abcdef', 'abXYef', 100, 0)).toEqual({ at: 102, removed: 'cd', inserted: 'XY', time: 0 });
    expect(changeBetween('same', 'same', 0, 0)).toBeNull();
  });

  // Each undo gives the text before a step and selects what it brought back (the caret, when the
  // step only inserted).
  it.each([
    [
      'a run of typing',
      [
        ['', 'a', 0],
        ['a', 'ab', 100],
        ['ab', 'abc', 200],
      ],
      [['', [0, 0]]],
    ],
    [
      'typing after a pause',
      [
        ['', 'a', 0],
        ['a', 'ab', 2000],
      ],
      [
        ['a', [1, 1]],
        ['', [0, 0]],
      ],
    ],
    [
      'a line break',
      [
        ['', 'a', 0],
        ['a', 'a\n', 100],
      ],
      [
        ['a', [1, 1]],
        ['', [0, 0]],
      ],
    ],
    [
      'a run of backspaces',
      [
        ['abc', 'ab', 0],
        ['ab', 'a', 100],
      ],
      [['abc', [1, 3]]],
    ],
    [
      'typing, then a deletion',
      [
        ['ab', 'abc', 0],
        ['abc', 'bc', 100],
      ],
      [
        ['abc', [0, 1]],
        ['ab', [2, 2]],
      ],
    ],
    [
      'typing at two places within the run time',
      [
        ['one two', 'one! two', 0],
        ['one! two', 'one! two?', 100],
      ],
      [
        ['one! two', [8, 8]],
        ['one two', [3, 3]],
      ],
    ],
    [
      'deleting at two places within the run time',
      [
        ['one two', 'one tw', 0],
        ['one tw', 'ne tw', 100],
      ],
      [
        ['one tw', [0, 1]],
        ['one two', [6, 7]],
      ],
    ],
  ] as [string, [string, string, number][], [string, [number, number]][]][])(
    'undoes %s in steps',
    (_, steps, undone) => {
      const history = edited(steps);
      let text = steps.at(-1)![1];
      const seen = [];
      for (let r = history.undo(text); r; r = history.undo(text)) {
        seen.push([r.text, r.selection]);
        text = r.text;
      }
      expect(seen).toEqual(undone);
    },
  );

  it('redoes what was undone until a new edit, and places the selection', () => {
    const history = edited([['one', 'one two', 0]]);
    const undone = history.undo('one two')!;
    expect(undone).toEqual({ text: 'one', selection: [3, 3] });
    expect(history.redo('one')).toEqual({ text: 'one two', selection: [7, 7] });
    history.undo('one two');
    history.record(changeBetween('one', 'one!', 0, 5000)!);
    expect(history.redo('one!')).toBeNull();
    expect(history.undo('one!')).toEqual({ text: 'one', selection: [3, 3] });
  });
});
