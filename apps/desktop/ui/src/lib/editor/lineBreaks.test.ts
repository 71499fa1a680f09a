import { describe, expect, it } from 'vitest';
import { editBreaks, joinBreaks, splitBreaks } from './lineBreaks';

describe('line breaks', () => {
  it.each<[string, string, string, string]>([
    ['LF', 'a\nb\n', '\n', 'a\nb\n'],
    ['CR LF', 'a\r\nb\r\n', '\r\n', 'a\nb\n'],
    ['lone CR', 'a\rb\r', '\r', 'a\nb\n'],
    ['mostly CR LF', 'a\r\nb\nc\r\n', '\r\n', 'a\nb\nc\n'],
    ['equal counts: the first seen', 'a\nb\r\nc', '\n', 'a\nb\nc'],
    ['no break at all', 'abc', '\n', 'abc'],
  ])('%s: read as the text area holds it, and written back unchanged', (_, text, dominant, buffer) => {
    const read = splitBreaks(text);
    expect([read.breaks.dominant, read.buffer]).toEqual([dominant, buffer]);
    expect(joinBreaks(read)).toBe(text);
  });

  // Each case: the file's text, the buffer after each edit in turn, what is saved.
  it.each<[string, string, string[], string]>([
    ['typed inside a line', 'one\r\ntwo\nthree\r\n', ['one\ntwoX\nthree\n'], 'one\r\ntwoX\nthree\r\n'],
    [
      'a new line takes the dominant break',
      'one\r\ntwo\nthree\r\n',
      ['one\ntwo\nnew\nthree\n'],
      'one\r\ntwo\nnew\r\nthree\r\n',
    ],
    ['a joined line loses only its own break', 'one\r\ntwo\nthree\r\n', ['onetwo\nthree\n'], 'onetwo\nthree\r\n'],
    [
      'a break deleted, then typed again, takes the dominant one',
      'a\r\nb\nc\r\nd',
      ['a\nbc\nd', 'a\nb\nc\nd'],
      'a\r\nb\r\nc\r\nd',
    ],
    ['a pasted block replacing lines', 'a\nb\r\nc\r\nd', ['a\nX\nY\nZ\nd'], 'a\nX\r\nY\r\nZ\r\nd'],
    ['everything removed, then typed anew', 'a\r\nb\n\r\n', ['', 'x\ny'], 'x\r\ny'],
    ['a uniform file keeps its one break', 'a\r\nb\r\n', ['a\nb\nc\n'], 'a\r\nb\r\nc\r\n'],
  ])('%s', (_, text, edits, saved) => {
    const doc = edits.reduce(editBreaks, splitBreaks(text));
    expect(joinBreaks(doc)).toBe(saved);
  });
});
