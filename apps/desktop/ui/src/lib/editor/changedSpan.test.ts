import { describe, expect, it } from 'vitest';
import { changedSpan } from './changedSpan';

describe('changedSpan', () => {
  // The middle of `after` between the two lengths is what replaced the middle of `before`; the two
  // ends never overlap, however much of the texts repeat.
  it.each([
    ['the same text', 'abc', 'abc', 3, 0],
    ['from nothing', '', 'abc', 0, 0],
    ['to nothing', 'abc', '', 0, 0],
    ['one character typed at the start', 'bc', 'abc', 0, 2],
    ['one typed at the end', 'ab', 'abc', 2, 0],
    ['one typed inside', 'ac', 'abc', 1, 1],
    ['a repeated character typed after its like', 'aa', 'aaa', 2, 0],
    ['a repeated pair removed', 'abab', 'ab', 2, 0],
    ['the first character replaced', 'xbc', 'ybc', 0, 2],
    ['the last character replaced', 'abx', 'aby', 2, 0],
    ['a line break typed between two', 'a\n\nb', 'a\n\n\nb', 3, 1],
  ])('%s', (_, before, after, start, end) => {
    const span = changedSpan(before, after);
    expect(span).toEqual({ start, end });
    expect(span.start + span.end).toBeLessThanOrEqual(Math.min(before.length, after.length));
    // The span rebuilds `after` from `before`.
    const middle = after.slice(span.start, after.length - span.end);
    expect(before.slice(0, span.start) + middle + before.slice(before.length - span.end)).toBe(after);
  });
});
