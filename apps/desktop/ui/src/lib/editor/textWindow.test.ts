import { describe, expect, it } from 'vitest';
import {
  holdAfterScroll,
  holdAroundLine,
  holdAroundView,
  holdWith,
  linesInView,
  offsetOfLine,
  rowsPerPage,
  scrollTopShowing,
  TextWindow,
  WINDOW_MARGIN,
  type Span,
} from './textWindow';

// Lines "l0" to "l9".
const TEN = Array.from({ length: 10 }, (_, i) => `l${i}`).join('\n');

const windowOf = (text: string, from: number, to: number) => {
  const w = new TextWindow();
  w.replaceText(text);
  w.hold(from, to);
  return w;
};

describe('TextWindow.hold', () => {
  it.each([
    [
      'lines in the middle',
      2,
      4,
      { from: 2, to: 4, before: 'l0\nl1\n', shown: 'l2\nl3', after: '\nl4\nl5\nl6\nl7\nl8\nl9' },
    ],
    [
      'from the first line',
      -5,
      2,
      { from: 0, to: 2, before: '', shown: 'l0\nl1', after: '\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9' },
    ],
    ['to past the end', 8, 50, { from: 8, to: 10, before: TEN.slice(0, 24), shown: 'l8\nl9', after: '' }],
    ['at least one line', 5, 5, { from: 5, to: 6, before: TEN.slice(0, 15), shown: 'l5', after: '\nl6\nl7\nl8\nl9' }],
    ['past the last line: the last', 30, 40, { from: 9, to: 10, before: TEN.slice(0, 27), shown: 'l9', after: '' }],
  ])('%s', (_, from, to, held) => {
    const w = windowOf(TEN, from, to);
    expect({ from: w.from, to: w.to, before: w.before, shown: w.shown, after: w.after }).toEqual(held);
    expect(w.before + w.shown + w.after).toBe(TEN);
    expect(w.count).toBe(10);
  });

  it('forgets a selection scrolled away', () => {
    const w = new TextWindow();
    w.replaceText(TEN);
    w.away = [0, 1];
    w.hold(3, 5);
    expect(w.away).toBeNull();
  });

  it('holds the one line of an empty text', () => {
    const w = windowOf('', 0, 10);
    expect([w.from, w.to, w.count, w.shown]).toEqual([0, 1, 1, '']);
  });
});

describe('TextWindow.typed', () => {
  it.each([
    ['a letter', 'l2x\nl3', { at: 8, removed: '', inserted: 'x' }, 10, 4],
    ['a new line', 'l2\n\nl3', { at: 9, removed: '', inserted: '\n' }, 11, 5],
    ['a line joined', 'l2l3', { at: 8, removed: '\n', inserted: '' }, 9, 3],
  ])('%s changes the whole text at its place', (_, value, change, count, to) => {
    const w = windowOf(TEN, 2, 4);
    expect(w.typed(value, 7)).toEqual({ ...change, time: 7 });
    expect(w.text).toBe(w.before + value + w.after);
    expect([w.count, w.to, w.lines.length]).toEqual([count, to, count]);
  });

  it('finds no change in the same text', () => {
    const w = windowOf(TEN, 2, 4);
    expect(w.typed('l2\nl3', 0)).toBeNull();
    expect(w.text).toBe(TEN);
  });
});

describe('TextWindow offsets and lines', () => {
  it.each([
    ['in the held lines', [7, 9], [1, 3]],
    ['at both ends of them', [6, 11], [0, 5]],
    ['before them', [5, 7], null],
    ['after them', [7, 12], null],
  ] as const)('a selection %s', (_, span, local) => {
    expect(windowOf(TEN, 2, 4).localSpan([...span] as Span)).toEqual(local);
  });

  it.each([
    [0, 0],
    [6, 2],
    [9, 3],
    [11, 3],
    [29, 9],
  ])('offset %i is on line %i, held or not', (offset, line) => {
    expect(windowOf(TEN, 2, 4).lineOf(offset)).toBe(line);
  });

  it.each([
    [0, 0],
    [1, 3],
    [9, 27],
  ])('line %i starts at %i', (line, offset) => {
    expect(offsetOfLine(TEN.split('\n'), line)).toBe(offset);
  });

  it.each([
    ['on the lines', [7, 8], [2, 2], true],
    ['reaching them', [6, 11], [3, 8], true],
    ['above them', [6, 7], [3, 8], false],
  ] as const)('a held selection %s: %s', (_, span, lines, on) => {
    expect(windowOf(TEN, 2, 4).spanOnLines([...span] as Span, lines)).toBe(on);
  });

  it('a selection scrolled away is on no lines', () => {
    const w = windowOf(TEN, 2, 4);
    w.away = [7, 8];
    expect(w.spanOnLines([7, 8], [0, 9])).toBe(false);
  });
});

describe('the view of a box of 20 px rows under 12 px of padding', () => {
  it.each([
    [{ top: 0, height: 100 }, [0, 6]],
    [{ top: 11, height: 100 }, [0, 6]],
    [{ top: 52, height: 100 }, [2, 8]],
    [{ top: 2000, height: 768 }, [99, 139]],
  ])('%j shows lines %j', (viewport, lines) => {
    expect(linesInView(viewport)).toEqual(lines);
  });

  it.each([
    ['a line in view', 3, { top: 0, height: 200 }, null],
    ['a line below', 50, { top: 0, height: 200 }, 912],
    ['a line above', 2, { top: 1000, height: 200 }, 0],
    ['a line cut at the bottom', 9, { top: 0, height: 200 }, 92],
  ])('%s', (_, line, viewport, top) => {
    expect(scrollTopShowing(line, viewport)).toBe(top);
  });

  it.each([
    [768, 37],
    [40, 1],
    [0, 1],
  ])('a box %i px tall pages %i rows', (height, rows) => {
    expect(rowsPerPage(height)).toBe(rows);
  });
});

describe('the lines held', () => {
  it('around the view are the view and a margin each side', () => {
    expect(holdAroundView([100, 140])).toEqual([100 - WINDOW_MARGIN, 140 + WINDOW_MARGIN]);
  });

  it('around a line put it halfway, with as many lines as the view has', () => {
    expect(holdAroundLine(500, [0, 40])).toEqual([500 - 20 - WINDOW_MARGIN, 500 + 20 + WINDOW_MARGIN]);
  });

  it.each([
    ['ends in view', [110, 120], [100 - WINDOW_MARGIN, 140 + WINDOW_MARGIN]],
    ['an end far above', [3, 120], [3, 140 + WINDOW_MARGIN]],
    ['an end far below', [110, 900], [100 - WINDOW_MARGIN, 901]],
  ])('with %s', (_, ends, held) => {
    expect(holdWith([100, 140], ends)).toEqual(held);
  });

  const held = { from: 80, to: 160, count: 1000 };
  it.each([
    ['the view clear of the ends', [100, 140], false, null],
    ['the view near the top', [85, 125], false, [85 - WINDOW_MARGIN, 125 + WINDOW_MARGIN]],
    ['the view near the end', [120, 155], false, [120 - WINDOW_MARGIN, 155 + WINDOW_MARGIN]],
    ['the view near the end while selecting', [120, 155], true, [80, 155 + WINDOW_MARGIN]],
    ['the view near the top while selecting', [60, 100], true, [60 - WINDOW_MARGIN, 160]],
  ] as const)('after a scroll with %s', (_, view, selecting, next) => {
    expect(holdAfterScroll(held, view, selecting)).toEqual(next);
  });

  it.each([
    ['at the first line', { from: 0, to: 60, count: 1000 }, [0, 40]],
    ['at the last line', { from: 940, to: 1000, count: 1000 }, [960, 1000]],
  ])('a window %s does not move for the end it reaches', (_, window, view) => {
    expect(holdAfterScroll(window, view as [number, number], false)).toBeNull();
  });
});
