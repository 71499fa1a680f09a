import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { changeBetween, EditHistory, type Restored } from '../lib/editor/editHistory';
import { widestLine } from '../lib/editor/lineSelection';
import { EDITOR_LINE_HEIGHT, EDITOR_TAB_SIZE, EDITOR_TOP_PADDING } from '../lib/editor/editorMetrics';
import { lineAt, lineCountOf } from '../lib/editor/lineCount';

export interface WindowedEditorProps {
  label: string;
  text: string;
  // Drawn under a layer of coloured lines: the text area's own text is then clear.
  coloured: boolean;
  // Whether `text` is this editor's own last edit, so that it need not be compared: comparing a text
  // built of pieces copies it whole.
  edited: boolean;
  // With the text's line count, which it keeps as it goes, so that no one counts a long text per key.
  onEdit: (text: string, lines: number) => void;
  // Handed the scrolling box, as a text area's host is handed the text area.
  attach: (el: HTMLElement | null) => void;
  onScroll: () => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}

// Lines held in the text area beyond each side of the view; it moves once the view comes within
// half of that of its ends. Few, as a key costs in proportion to the lines after the caret.
const margin = 20;

// The part of the text the text area holds: lines [from, to), with the text before and after it.
interface Held {
  text: string;
  lines: string[] | null;
  from: number;
  to: number;
  count: number;
  before: string;
  after: string;
  shown: string;
  // A selection whose lines the text area no longer holds, put back at the next key.
  away: [number, number] | null;
}

interface Shape {
  from: number;
  shownLines: number;
  count: number;
  widest: number;
}


function offsetOfLine(lines: readonly string[], line: number): number {
  let offset = 0;
  for (let i = 0; i < line; i++) offset += lines[i]!.length + 1;
  return offset;
}

// An editable text too long for one text area (each key there lays out every line after the caret):
// the text area holds the lines in view and a margin, inside a box as tall as the whole text, and
// keeps its own history over the whole text.
export function WindowedEditor({
  label,
  text,
  coloured,
  edited,
  onEdit,
  attach,
  onScroll,
  onKeyDown,
}: WindowedEditorProps) {
  const boxRef = useRef<HTMLDivElement | null>(null);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const held = useRef<Held>({
    text: '',
    lines: null,
    from: 0,
    to: 0,
    count: 0,
    before: '',
    after: '',
    shown: '',
    away: null,
  });
  const history = useRef(new EditHistory());
  const pointerDown = useRef(false);
  const [shape, setShape] = useState<Shape>({ from: 0, shownLines: 1, count: 1, widest: 0 });
  const widest = useRef(0);

  const attachBox = useCallback(
    (el: HTMLDivElement | null) => {
      boxRef.current = el;
      attach(el);
    },
    [attach],
  );

  const linesOf = () => {
    const h = held.current;
    h.lines ??= h.text.split('\n');
    return h.lines;
  };

  // The lines in view, from the box's scroll offset; an unmeasured box stands for a window's height.
  const view = () => {
    const box = boxRef.current;
    const height = box && box.clientHeight > 0 ? box.clientHeight : window.innerHeight;
    const first = Math.max(0, Math.floor(((box?.scrollTop ?? 0) - EDITOR_TOP_PADDING) / EDITOR_LINE_HEIGHT));
    return [first, first + Math.ceil(height / EDITOR_LINE_HEIGHT) + 1] as const;
  };

  // Puts lines [from, to) in the text area, and the selection (offsets in the whole text) where it falls.
  const place = (from: number, to: number, selection: [number, number] | null) => {
    const h = held.current;
    const lines = linesOf();
    h.from = Math.max(0, Math.min(from, lines.length - 1));
    h.to = Math.max(h.from + 1, Math.min(to, lines.length));
    h.count = lines.length;
    const start = offsetOfLine(lines, h.from);
    const end = h.to < lines.length ? offsetOfLine(lines, h.to) - 1 : h.text.length;
    h.before = h.text.slice(0, start);
    h.shown = h.text.slice(start, end);
    h.after = h.text.slice(end);
    const area = areaRef.current;
    if (area) {
      area.value = h.shown;
      // Placed at once, so that the frame this scroll paints shows the new lines where they belong.
      area.style.top = `${h.from * EDITOR_LINE_HEIGHT}px`;
      area.style.height = `${(h.to - h.from) * EDITOR_LINE_HEIGHT}px`;
    }
    h.away = null;
    if (selection && area) {
      const [a, b] = selection.map((s) => s - start) as [number, number];
      if (a >= 0 && b <= h.shown.length) area.setSelectionRange(a, b);
      else h.away = selection;
    }
    setShape({ from: h.from, shownLines: h.to - h.from, count: h.count, widest: widest.current });
  };

  // The selection in offsets of the whole text, when the text area has one.
  const selection = (): [number, number] | null => {
    const area = areaRef.current;
    const h = held.current;
    if (h.away) return h.away;
    if (!area || document.activeElement !== area) return null;
    return [h.before.length + area.selectionStart, h.before.length + area.selectionEnd];
  };

  const reveal = (line: number) => {
    const box = boxRef.current;
    if (!box) return;
    const top = EDITOR_TOP_PADDING + line * EDITOR_LINE_HEIGHT;
    const height = box.clientHeight || window.innerHeight;
    if (top < box.scrollTop || top + EDITOR_LINE_HEIGHT > box.scrollTop + height) {
      box.scrollTop = Math.max(0, top - Math.floor(height / 2));
    }
  };

  // Shows a whole text and a selection in it, its caret line in view.
  const show = (restored: Restored) => {
    const h = held.current;
    h.text = restored.text;
    h.lines = null;
    const line = lineAt(restored.text, restored.selection[1]);
    const [first, last] = view();
    const half = Math.ceil((last - first) / 2);
    place(line - half - margin, line + half + margin, restored.selection);
    reveal(line);
  };

  // A new text from outside (another file, a revert, a reload) starts a new history.
  useLayoutEffect(() => {
    const h = held.current;
    if (edited || text === h.text) return;
    const area = areaRef.current;
    const caret = area ? [area.selectionStart, area.selectionEnd] : null;
    h.text = text;
    h.lines = null;
    history.current.clear();
    widest.current = widestLine(linesOf(), EDITOR_TAB_SIZE);
    const [first, last] = view();
    place(first - margin, last + margin, null);
    if (area && caret && document.activeElement === area) {
      area.setSelectionRange(Math.min(caret[0]!, h.shown.length), Math.min(caret[1]!, h.shown.length));
    }
  });

  // Whether part of a selection the text area holds is on the lines in view, as while it is extended.
  const inView = ([start, end]: [number, number], first: number, last: number) => {
    const h = held.current;
    if (h.away) return false;
    const local = (offset: number) => h.from + lineAt(h.shown, offset - h.before.length);
    return local(start) <= last && local(end) >= first;
  };

  // Scrolling moves the held lines along; a selection being made (still in view) only widens them, so
  // that it holds.
  const follow = () => {
    const h = held.current;
    const [first, last] = view();
    const nearTop = h.from > 0 && first < h.from + margin / 2;
    const nearEnd = h.to < h.count && last > h.to - margin / 2;
    if (!nearTop && !nearEnd) return;
    const selected = selection();
    if (pointerDown.current || (selected && selected[0] !== selected[1] && inView(selected, first, last))) {
      place(Math.min(h.from, first - margin), Math.max(h.to, last + margin), selected);
    } else {
      place(first - margin, last + margin, selected);
    }
  };

  useEffect(() => {
    const up = () => (pointerDown.current = false);
    window.addEventListener('pointerup', up);
    return () => window.removeEventListener('pointerup', up);
  }, []);

  const input = () => {
    const area = areaRef.current;
    if (!area) return;
    const h = held.current;
    const value = area.value;
    const change = changeBetween(h.shown, value, h.before.length, performance.now());
    if (change) history.current.record(change);
    h.shown = value;
    h.text = h.before + value + h.after;
    h.lines = null;
    const shownLines = lineCountOf(value);
    h.count += shownLines - (h.to - h.from);
    h.to = h.from + shownLines;
    if (change?.inserted) widest.current = Math.max(widest.current, widestLine(value.split('\n'), EDITOR_TAB_SIZE));
    setShape({ from: h.from, shownLines, count: h.count, widest: widest.current });
    onEdit(h.text, h.count);
  };

  const step = (restored: Restored | null) => {
    if (!restored) return;
    show(restored);
    onEdit(restored.text, held.current.count);
  };

  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    // The field's own history knows only the lines it held.
    const historyInput = (event: InputEvent) => {
      if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo') return;
      event.preventDefault();
      const h = held.current;
      step(event.inputType === 'historyUndo' ? history.current.undo(h.text) : history.current.redo(h.text));
    };
    area.addEventListener('beforeinput', historyInput);
    return () => area.removeEventListener('beforeinput', historyInput);
  });

  // The line of an offset in the whole text; counted in the held lines when it falls there.
  const lineOf = (offset: number) => {
    const h = held.current;
    const local = offset - h.before.length;
    return local >= 0 && local <= h.shown.length ? h.from + lineAt(h.shown, local) : lineAt(h.text, offset);
  };

  // Selects from `anchor` to `focus` (offsets in the whole text), the text area holding the lines in
  // view and both ends.
  const selectRange = (anchor: number, focus: number) => {
    const ends = [lineOf(anchor), lineOf(focus)];
    const [first, last] = view();
    place(Math.min(first - margin, ...ends), Math.max(last + margin, ...ends.map((l) => l + 1)), null);
    const area = areaRef.current;
    if (!area) return;
    const base = held.current.before.length;
    if (focus < anchor) area.setSelectionRange(focus - base, anchor - base, 'backward');
    else area.setSelectionRange(anchor - base, focus - base, 'forward');
  };

  const keyDown = (event: KeyboardEvent<HTMLElement>) => {
    const h = held.current;
    const area = areaRef.current;
    if (!area || ['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
    // A key acts where the selection is, also when it was scrolled out of the text area.
    if (h.away) show({ text: h.text, selection: h.away });
    const command = event.metaKey || event.ctrlKey;
    const key = event.key.toLowerCase();
    if (command && (key === 'z' || key === 'y')) {
      event.preventDefault();
      const redo = key === 'y' || event.shiftKey;
      step(redo ? history.current.redo(h.text) : history.current.undo(h.text));
      return;
    }
    if (command && key === 'a' && !event.shiftKey) {
      // Selecting everything needs every line in the text area, laid out once.
      event.preventDefault();
      place(0, h.count, [0, h.text.length]);
      return;
    }
    // Moves the text area cannot make on lines it does not hold: to either end, and by a page.
    const [start, end] = selection() ?? [0, 0];
    const backward = area.selectionDirection === 'backward';
    const anchor = event.shiftKey ? (backward ? end : start) : null;
    if (command && (event.key === 'Home' || event.key === 'End')) {
      event.preventDefault();
      const home = event.key === 'Home';
      reveal(home ? 0 : h.count - 1);
      const target = home ? 0 : h.text.length;
      selectRange(anchor ?? target, target);
      return;
    }
    if (!command && !event.altKey && (event.key === 'PageDown' || event.key === 'PageUp')) {
      event.preventDefault();
      const box = boxRef.current;
      const rows = Math.max(1, Math.floor((box?.clientHeight || window.innerHeight) / EDITOR_LINE_HEIGHT) - 1);
      const focus = backward ? start : end;
      const lines = linesOf();
      const line = lineOf(focus);
      const column = focus - offsetOfLine(lines, line);
      const target = Math.max(0, Math.min(h.count - 1, line + (event.key === 'PageDown' ? rows : -rows)));
      if (box) box.scrollTop += (target - line) * EDITOR_LINE_HEIGHT;
      const offset = offsetOfLine(lines, target) + Math.min(column, lines[target]!.length);
      selectRange(anchor ?? offset, offset);
      return;
    }
    if (event.key === 'Tab') {
      event.preventDefault();
      document.execCommand('insertText', false, '  ');
      return;
    }
    onKeyDown(event);
  };

  return (
    <div
      ref={attachBox}
      className={`code-text code-input${coloured ? '' : ' plain'}`}
      onScroll={() => {
        follow();
        onScroll();
      }}
      style={{ color: coloured ? 'transparent' : 'var(--sx-txt)' }}
    >
      <div
        className="relative"
        style={{ height: shape.count * EDITOR_LINE_HEIGHT, minWidth: `max(100%, ${shape.widest}ch)` }}
      >
        <textarea
          ref={areaRef}
          className="code-window"
          aria-label={label}
          spellCheck={false}
          wrap="off"
          onInput={input}
          onKeyDown={keyDown}
          onPointerDown={() => {
            pointerDown.current = true;
            held.current.away = null;
          }}
          style={{ top: shape.from * EDITOR_LINE_HEIGHT, height: shape.shownLines * EDITOR_LINE_HEIGHT }}
        />
      </div>
    </div>
  );
}
