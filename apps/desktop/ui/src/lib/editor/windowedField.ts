import { EditHistory, type Restored } from './editHistory';
import { EDITOR_LINE_HEIGHT, EDITOR_TAB_SIZE } from './editorMetrics';
import { replaceSelection } from './editorKeys';
import { lineAt } from './lineCount';
import { widestLine } from './lineSelection';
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
  type Span,
  type Viewport,
} from './textWindow';

// What the box and the field must be drawn as: the held lines' place and the whole text's size.
export interface FieldShape {
  from: number;
  shownLines: number;
  count: number;
  widest: number;
}

// The whole text after an edit, with its line count, which the field keeps as it goes.
export interface Edited {
  text: string;
  lines: number;
}

// A long text edited in a text area that holds only a window of its lines, inside a box as tall as
// the whole text, with one history over the whole text. The names of its operations say what they
// do to the page: "scroll" moves the box, "rewrite" replaces the field's text.
export class WindowedField {
  readonly #window = new TextWindow();
  readonly #history = new EditHistory();
  readonly #reshape: (shape: FieldShape) => void;
  #widest = 0;
  #pointerDown = false;
  box: HTMLElement | null = null;
  area: HTMLTextAreaElement | null = null;

  constructor(reshape: (shape: FieldShape) => void) {
    this.#reshape = reshape;
  }

  get text(): string {
    return this.#window.text;
  }

  // An unmeasured box stands for a window's height.
  #viewport(): Viewport {
    const box = this.box;
    return {
      top: box?.scrollTop ?? 0,
      height: box && box.clientHeight > 0 ? box.clientHeight : window.innerHeight,
    };
  }

  #shape(): void {
    const w = this.#window;
    this.#reshape({ from: w.from, shownLines: w.to - w.from, count: w.count, widest: this.#widest });
  }

  // Rewrites the field with lines [from, to), and the selection (offsets in the whole text) where it falls.
  rewriteField(from: number, to: number, selection: Span | null): void {
    const w = this.#window;
    w.hold(from, to);
    const area = this.area;
    if (area) {
      area.value = w.shown;
      // Placed at once, so that the frame this scroll paints shows the new lines where they belong.
      area.style.top = `${w.from * EDITOR_LINE_HEIGHT}px`;
      area.style.height = `${(w.to - w.from) * EDITOR_LINE_HEIGHT}px`;
      if (selection) {
        const local = w.localSpan(selection);
        if (local) area.setSelectionRange(local[0], local[1]);
        else w.away = selection;
      }
    }
    this.#shape();
  }

  // Scrolls the box so that a line is in view; the field's text stays.
  scrollToLine(line: number): void {
    const box = this.box;
    if (!box) return;
    const top = scrollTopShowing(line, this.#viewport());
    if (top !== null) box.scrollTop = top;
  }

  // Rewrites the field with a whole text and a selection in it, and scrolls its caret line into view.
  #rewriteAndScrollTo(restored: Restored): void {
    this.#window.replaceText(restored.text);
    const line = lineAt(restored.text, restored.selection[1]);
    const [from, to] = holdAroundLine(line, linesInView(this.#viewport()));
    this.rewriteField(from, to, restored.selection);
    this.scrollToLine(line);
  }

  // A new text from outside (another file, a revert, a reload): a new history, the field rewritten
  // at the view, the caret kept where it was in the field.
  rewriteWithNewText(text: string): void {
    const w = this.#window;
    if (text === w.text) return;
    const area = this.area;
    const caret = area ? [area.selectionStart, area.selectionEnd] : null;
    w.replaceText(text);
    this.#history.clear();
    this.#widest = widestLine(w.lines, EDITOR_TAB_SIZE);
    const [from, to] = holdAroundView(linesInView(this.#viewport()));
    this.rewriteField(from, to, null);
    if (area && caret && document.activeElement === area) {
      area.setSelectionRange(Math.min(caret[0]!, w.shown.length), Math.min(caret[1]!, w.shown.length));
    }
  }

  // The selection in offsets of the whole text, when the field has one.
  #selection(): Span | null {
    const area = this.area;
    const w = this.#window;
    if (w.away) return w.away;
    if (!area || document.activeElement !== area) return null;
    return [w.before.length + area.selectionStart, w.before.length + area.selectionEnd];
  }

  // After the box scrolled: rewrites the field with the lines now near the view when it needs to.
  rewriteAfterScroll(): void {
    const w = this.#window;
    const view = linesInView(this.#viewport());
    const selected = this.#selection();
    const selecting =
      this.#pointerDown || (selected !== null && selected[0] !== selected[1] && w.spanOnLines(selected, view));
    const next = holdAfterScroll(w, view, selecting);
    if (next) this.rewriteField(next[0], next[1], selected);
  }

  pointerDown(): void {
    this.#pointerDown = true;
    this.#window.away = null;
  }

  pointerUp(): void {
    this.#pointerDown = false;
  }

  // The field's text as typed into: recorded, and the whole text after it.
  takeTyping(time: number): Edited | null {
    const area = this.area;
    if (!area) return null;
    const w = this.#window;
    const change = w.typed(area.value, time);
    if (change) this.#history.record(change);
    if (change?.inserted) this.#widest = Math.max(this.#widest, widestLine(w.shown.split('\n'), EDITOR_TAB_SIZE));
    this.#shape();
    return { text: w.text, lines: w.count };
  }

  // Rewrites the field at a selection scrolled out of it, so that a key acts where the selection is.
  rewriteAtAwaySelection(): void {
    const w = this.#window;
    if (w.away) this.#rewriteAndScrollTo({ text: w.text, selection: w.away });
  }

  // A step back or forth in the history, rewriting the field and scrolling to it; null when there is none.
  stepHistory(redo: boolean): Edited | null {
    const w = this.#window;
    const restored = redo ? this.#history.redo(w.text) : this.#history.undo(w.text);
    if (!restored) return null;
    this.#rewriteAndScrollTo(restored);
    return { text: restored.text, lines: w.count };
  }

  // Types `inserted` in place of the field's selection.
  typeOverSelection(inserted: string, time: number): Edited | null {
    const area = this.area;
    if (!area) return null;
    const typed = replaceSelection(area.value, [area.selectionStart, area.selectionEnd], inserted);
    area.value = typed.text;
    area.setSelectionRange(...typed.selection);
    return this.takeTyping(time);
  }

  // Rewrites the field with every line, laid out once, all of it selected.
  rewriteToSelectAll(): void {
    const w = this.#window;
    this.rewriteField(0, w.count, [0, w.text.length]);
  }

  // Rewrites the field to hold the lines in view and both ends, and selects from `anchor` to `focus`.
  #rewriteToSelect(anchor: number, focus: number): void {
    const w = this.#window;
    const [from, to] = holdWith(linesInView(this.#viewport()), [w.lineOf(anchor), w.lineOf(focus)]);
    this.rewriteField(from, to, null);
    const area = this.area;
    if (!area) return;
    const base = w.before.length;
    if (focus < anchor) area.setSelectionRange(focus - base, anchor - base, 'backward');
    else area.setSelectionRange(anchor - base, focus - base, 'forward');
  }

  // The selection's ends, the one that moves last.
  #ends(): { anchor: number; focus: number } {
    const [start, end] = this.#selection() ?? [0, 0];
    const backward = this.area?.selectionDirection === 'backward';
    return backward ? { anchor: end, focus: start } : { anchor: start, focus: end };
  }

  // Scrolls to either end of the whole text and rewrites the field to put the caret there, or to
  // select to it.
  scrollAndSelectToEnd(end: boolean, extend: boolean): void {
    const w = this.#window;
    const { anchor } = this.#ends();
    this.scrollToLine(end ? w.count - 1 : 0);
    const target = end ? w.text.length : 0;
    this.#rewriteToSelect(extend ? anchor : target, target);
  }

  // Scrolls a page and rewrites the field to move the caret a page, in the same column, or to select
  // that far.
  scrollAndSelectPage(down: boolean, extend: boolean): void {
    const w = this.#window;
    const { anchor, focus } = this.#ends();
    const rows = rowsPerPage(this.#viewport().height);
    const lines = w.lines;
    const line = w.lineOf(focus);
    const column = focus - offsetOfLine(lines, line);
    const target = Math.max(0, Math.min(w.count - 1, line + (down ? rows : -rows)));
    if (this.box) this.box.scrollTop += (target - line) * EDITOR_LINE_HEIGHT;
    const offset = offsetOfLine(lines, target) + Math.min(column, lines[target]!.length);
    this.#rewriteToSelect(extend ? anchor : offset, offset);
  }
}
