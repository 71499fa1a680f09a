import { afterEach, describe, expect, it } from 'vitest';
import { WINDOW_MARGIN } from './textWindow';
import { WindowedField, type FieldShape } from './windowedField';

// Lines "line 0" to "line 999"; jsdom lays nothing out, so the box stands for a window 768 px tall:
// 40 lines in view.
const TEXT = Array.from({ length: 1000 }, (_, i) => `line ${i}`).join('\n');
const VIEW_LINES = 40;

function fieldWith(text: string) {
  const box = document.createElement('div');
  const area = document.createElement('textarea');
  box.append(area);
  document.body.append(box);
  const shapes: FieldShape[] = [];
  const field = new WindowedField((shape) => shapes.push(shape));
  field.box = box;
  field.area = area;
  field.rewriteWithNewText(text);
  area.focus();
  const held = () => area.value.split('\n');
  const selected = () => area.value.slice(area.selectionStart, area.selectionEnd);
  return { field, box, area, shapes, held, selected };
}

afterEach(() => document.body.replaceChildren());

describe('WindowedField rewriting the text area', () => {
  it('holds the lines in view and a margin below them for a new text', () => {
    const { held, shapes } = fieldWith(TEXT);
    expect(held()[0]).toBe('line 0');
    expect(held()).toHaveLength(VIEW_LINES + WINDOW_MARGIN);
    expect(shapes.at(-1)).toEqual({ from: 0, shownLines: VIEW_LINES + WINDOW_MARGIN, count: 1000, widest: 8 });
  });

  it('moves the lines held once the box is scrolled near their end, and not before', () => {
    const { field, box, held, area } = fieldWith(TEXT);
    box.scrollTop = 12 + 10 * 20;
    field.rewriteAfterScroll();
    expect(held()[0]).toBe('line 0');
    box.scrollTop = 12 + 500 * 20;
    field.rewriteAfterScroll();
    expect(held()[0]).toBe(`line ${500 - WINDOW_MARGIN}`);
    expect(area.style.top).toBe(`${(500 - WINDOW_MARGIN) * 20}px`);
  });

  it('widens the lines held rather than moving them while a selection is being made', () => {
    const { field, box, held } = fieldWith(TEXT);
    field.pointerDown();
    box.scrollTop = 12 + 500 * 20;
    field.rewriteAfterScroll();
    expect(held()[0]).toBe('line 0');
    expect(held().at(-1)).toBe(`line ${500 + VIEW_LINES + WINDOW_MARGIN - 1}`);
    field.pointerUp();
    box.scrollTop = 12 + 700 * 20;
    field.rewriteAfterScroll();
    expect(held()[0]).toBe(`line ${700 - WINDOW_MARGIN}`);
  });

  it('keeps a selection scrolled out of the text area and puts it back at the next key', () => {
    const { field, box, area, held, selected } = fieldWith(TEXT);
    area.setSelectionRange(0, 6);
    box.scrollTop = 12 + 500 * 20;
    field.rewriteAfterScroll();
    expect(held()).not.toContain('line 0');
    field.rewriteAtAwaySelection();
    expect(selected()).toBe('line 0');
    expect(box.scrollTop).toBe(0);
  });

  it('takes every line in for select-all', () => {
    const { field, area, selected } = fieldWith(TEXT);
    field.rewriteToSelectAll();
    expect(area.value).toBe(TEXT);
    expect(selected()).toBe(TEXT);
  });

  it('rewrites a new text from outside, keeping the caret where it was', () => {
    const { field, area } = fieldWith(TEXT);
    area.setSelectionRange(3, 4);
    field.rewriteWithNewText(TEXT.replace('line 0', 'LINE 0'));
    expect(area.value.startsWith('LINE 0\n')).toBe(true);
    expect([area.selectionStart, area.selectionEnd]).toEqual([3, 4]);
  });
});

describe('WindowedField scrolling', () => {
  it.each([
    ['a line in view stays put', 10, 0],
    ['a line far below comes halfway up', 600, 12 + 600 * 20 - 384],
  ])('%s', (_, line, top) => {
    const { field, box, area } = fieldWith(TEXT);
    const value = area.value;
    field.scrollToLine(line);
    expect(box.scrollTop).toBe(top);
    // Scrolling alone leaves the text area's text as it was.
    expect(area.value).toBe(value);
  });
});

describe('WindowedField edits and their history', () => {
  const typeAtStart = (area: HTMLTextAreaElement, typed: string) => (area.value = typed + area.value);

  it('puts typing at its place in the whole text and counts its lines', () => {
    const { field, area } = fieldWith(TEXT);
    typeAtStart(area, 'a\n');
    expect(field.takeTyping(0)).toEqual({ text: 'a\n' + TEXT, lines: 1001 });
  });

  it('undoes and redoes over the whole text once the view moved away', () => {
    const { field, box, area, held, selected } = fieldWith(TEXT);
    typeAtStart(area, 'x');
    field.takeTyping(0);
    box.scrollTop = 12 + 700 * 20;
    field.rewriteAfterScroll();
    expect(field.stepHistory(false)).toEqual({ text: TEXT, lines: 1000 });
    expect(held()[0]).toBe('line 0');
    expect(box.scrollTop).toBe(0);
    expect(field.stepHistory(true)).toEqual({ text: 'x' + TEXT, lines: 1000 });
    expect(area.selectionStart).toBe(1);
    expect(selected()).toBe('');
    expect(field.stepHistory(true)).toBeNull();
  });

  it('types over the selection, as one step of the history with typing just before it', () => {
    const { field, area } = fieldWith(TEXT);
    area.value = 'ab' + area.value;
    field.takeTyping(0);
    area.setSelectionRange(2, 2);
    expect(field.typeOverSelection('  ', 10)?.text).toBe('ab  ' + TEXT);
    expect([area.selectionStart, area.selectionEnd]).toEqual([4, 4]);
    expect(field.stepHistory(false)?.text).toBe(TEXT);
  });

  it('starts a new history with a text from outside', () => {
    const { field, area } = fieldWith(TEXT);
    typeAtStart(area, 'x');
    field.takeTyping(0);
    field.rewriteWithNewText('other');
    expect(field.stepHistory(false)).toBeNull();
    expect(area.value).toBe('other');
  });
});

describe('WindowedField moves beyond the lines held', () => {
  const caretAt = (area: HTMLTextAreaElement, text: string) => {
    const at = area.value.indexOf(text);
    area.setSelectionRange(at, at);
  };

  it.each([
    ['Ctrl+End goes to the end', true, false, `line 999`, ''],
    ['Ctrl+Shift+End selects to it', true, true, 'line 3', TEXT.slice(TEXT.indexOf('line 3\n'))],
  ])('%s', (_, end, extend, caretLine, selection) => {
    const { field, area, selected } = fieldWith(TEXT);
    caretAt(area, 'line 3\n');
    field.scrollAndSelectToEnd(end, extend);
    expect(selected()).toBe(selection);
    const caret = area.selectionDirection === 'backward' ? area.selectionStart : area.selectionEnd;
    expect(area.value.slice(0, caret).split('\n').at(-1)).toBe(extend ? 'line 999' : caretLine);
  });

  it('goes back to the start with Ctrl+Home', () => {
    const { field, area, box } = fieldWith(TEXT);
    field.scrollAndSelectToEnd(true, false);
    field.scrollAndSelectToEnd(false, false);
    expect(area.value.startsWith('line 0\n')).toBe(true);
    expect([area.selectionStart, area.selectionEnd]).toEqual([0, 0]);
    expect(box.scrollTop).toBe(0);
  });

  it.each([
    // 37 rows to a page of 768 px
    ['down', true, 'line 40', 'ne 77'],
    ['up from the first page: to the first line', false, 'line 3', 'ne 0'],
  ])('pages %s, keeping the column', (_, down, from, to) => {
    const { field, area } = fieldWith(TEXT);
    caretAt(area, from);
    area.setSelectionRange(area.selectionStart + 2, area.selectionStart + 2);
    field.scrollAndSelectPage(down, false);
    expect(area.value.slice(area.selectionStart)).toMatch(new RegExp(`^${to}\\b`));
  });

  it('selects a page up with Shift, backward', () => {
    const { field, area, selected } = fieldWith(TEXT);
    caretAt(area, 'line 50\n');
    field.scrollAndSelectPage(false, true);
    expect(selected().startsWith('line 13\n')).toBe(true);
    expect(selected().endsWith('line 49\n')).toBe(true);
    expect(area.selectionDirection).toBe('backward');
  });
});
