import { describe, expect, it } from 'vitest';
import { lineAt, lineCountOf } from './lineCount';

describe('lineCountOf', () => {
  it.each([
    ['', 1],
    ['one', 1],
    ['one\n', 2],
    ['\n\n', 3],
    ['a\nb\nc', 3],
    // A CR is not a break: the editor's buffer holds every break as LF.
    ['a\r\nb\rc', 2],
  ])('%j has %i lines', (text, count) => {
    expect(lineCountOf(text)).toBe(count);
  });
});

describe('lineAt', () => {
  it.each([
    ['ab\ncd', 0, 0],
    ['ab\ncd', 2, 0],
    ['ab\ncd', 3, 1],
    ['ab\ncd', 5, 1],
    ['\n\nx', 2, 2],
  ])('in %j offset %i is on line %i', (text, offset, line) => {
    expect(lineAt(text, offset)).toBe(line);
  });
});
