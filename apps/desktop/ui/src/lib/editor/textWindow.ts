import { changeBetween, type Change } from './editHistory';
import { EDITOR_LINE_HEIGHT, EDITOR_TOP_PADDING } from './editorMetrics';
import { lineAt, lineCountOf } from './lineCount';

// Lines held in the field beyond each side of the view; the window moves once the view comes within
// half of that of its ends. Few, as a key costs in proportion to the lines after the caret.
export const WINDOW_MARGIN = 20;

// A selection in offsets of the whole text.
export type Span = [number, number];

// Lines [first, last] of the text, by row.
export type LineRange = readonly [number, number];

// The scrolling box's offset and height in pixels.
export interface Viewport {
  top: number;
  height: number;
}

export function offsetOfLine(lines: readonly string[], line: number): number {
  let offset = 0;
  for (let i = 0; i < line; i++) offset += lines[i]!.length + 1;
  return offset;
}

// The part of a long text that an editing field holds: lines [from, to), with the text before and
// after them. The field holds `shown`; the rest is kept here.
export class TextWindow {
  text = '';
  from = 0;
  to = 0;
  count = 0;
  before = '';
  shown = '';
  after = '';
  // A selection whose lines the field no longer holds, put back at the next key.
  away: Span | null = null;
  #lines: string[] | null = null;

  get lines(): readonly string[] {
    this.#lines ??= this.text.split('\n');
    return this.#lines;
  }

  // A whole text anew; what is held is cut from it at the next `hold`.
  replaceText(text: string): void {
    this.text = text;
    this.#lines = null;
  }

  // Holds lines [from, to), kept within the text and at least one line.
  hold(from: number, to: number): void {
    const lines = this.lines;
    this.from = Math.max(0, Math.min(from, lines.length - 1));
    this.to = Math.max(this.from + 1, Math.min(to, lines.length));
    this.count = lines.length;
    const start = offsetOfLine(lines, this.from);
    const end = this.to < lines.length ? offsetOfLine(lines, this.to) - 1 : this.text.length;
    this.before = this.text.slice(0, start);
    this.shown = this.text.slice(start, end);
    this.after = this.text.slice(end);
    this.away = null;
  }

  // Where a selection of the whole text falls in the held text; null when an end is outside it.
  localSpan([start, end]: Span): Span | null {
    const base = this.before.length;
    return start - base >= 0 && end - base <= this.shown.length ? [start - base, end - base] : null;
  }

  // The field's text, typed into, is `value` now: the change in offsets of the whole text.
  typed(value: string, time: number): Change | null {
    const change = changeBetween(this.shown, value, this.before.length, time);
    this.shown = value;
    this.text = this.before + value + this.after;
    this.#lines = null;
    const shownLines = lineCountOf(value);
    this.count += shownLines - (this.to - this.from);
    this.to = this.from + shownLines;
    return change;
  }

  // The line of an offset in the whole text; counted in the held lines when it falls there.
  lineOf(offset: number): number {
    const local = offset - this.before.length;
    return local >= 0 && local <= this.shown.length ? this.from + lineAt(this.shown, local) : lineAt(this.text, offset);
  }

  // Whether part of a held selection is on lines [first, last], as while it is extended.
  spanOnLines([start, end]: Span, [first, last]: LineRange): boolean {
    if (this.away) return false;
    const local = (offset: number) => this.from + lineAt(this.shown, offset - this.before.length);
    return local(start) <= last && local(end) >= first;
  }
}

// The lines in view of a box scrolled to `top`.
export function linesInView({ top, height }: Viewport): LineRange {
  const first = Math.max(0, Math.floor((top - EDITOR_TOP_PADDING) / EDITOR_LINE_HEIGHT));
  return [first, first + Math.ceil(height / EDITOR_LINE_HEIGHT) + 1];
}

// Where to scroll so that a line is in view (it then sits halfway down); null when it is.
export function scrollTopShowing(line: number, { top, height }: Viewport): number | null {
  const lineTop = EDITOR_TOP_PADDING + line * EDITOR_LINE_HEIGHT;
  if (lineTop >= top && lineTop + EDITOR_LINE_HEIGHT <= top + height) return null;
  return Math.max(0, lineTop - Math.floor(height / 2));
}

// The rows a page key moves: a box's worth less one, at least one.
export const rowsPerPage = (height: number): number => Math.max(1, Math.floor(height / EDITOR_LINE_HEIGHT) - 1);

// The lines to hold around the view.
export const holdAroundView = ([first, last]: LineRange): LineRange => [first - WINDOW_MARGIN, last + WINDOW_MARGIN];

// The lines to hold with `line` halfway, as many as the view has and the margins.
export function holdAroundLine(line: number, [first, last]: LineRange): LineRange {
  const half = Math.ceil((last - first) / 2);
  return [line - half - WINDOW_MARGIN, line + half + WINDOW_MARGIN];
}

// The lines to hold for the view and lines `ends` beside it.
export function holdWith(view: LineRange, ends: readonly number[]): LineRange {
  const [from, to] = holdAroundView(view);
  return [Math.min(from, ...ends), Math.max(to, ...ends.map((l) => l + 1))];
}

// After a scroll, the lines to hold, or null while the view stays clear of the held ends. A selection
// being made only widens them, so that it holds.
export function holdAfterScroll(
  held: { from: number; to: number; count: number },
  view: LineRange,
  selecting: boolean,
): LineRange | null {
  const [first, last] = view;
  const nearTop = held.from > 0 && first < held.from + WINDOW_MARGIN / 2;
  const nearEnd = held.to < held.count && last > held.to - WINDOW_MARGIN / 2;
  if (!nearTop && !nearEnd) return null;
  const [from, to] = holdAroundView(view);
  return selecting ? [Math.min(held.from, from), Math.max(held.to, to)] : [from, to];
}
