import { useCallback, useEffect, useLayoutEffect, useState, type KeyboardEvent } from 'react';
import { EDITOR_LINE_HEIGHT } from '../lib/editor/editorMetrics';
import { INDENT, isModifierKey, runKey } from '../lib/editor/editorKeys';
import { WindowedField, type Edited, type FieldShape } from '../lib/editor/windowedField';
import { useHistoryInput } from '../lib/view/useHistoryInput';
import type { EditorSurfaceProps } from './editorSurface';

export interface WindowedEditorProps extends EditorSurfaceProps {
  text: string;
  // Drawn under a layer of coloured lines: the text area's own text is then clear.
  coloured: boolean;
  // Whether `text` is this editor's own last edit, so that it need not be compared: comparing a text
  // built of pieces copies it whole.
  edited: boolean;
  // With the text's line count, which it keeps as it goes, so that no one counts a long text per key.
  onEdit: (text: string, lines: number) => void;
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
  const [shape, setShape] = useState<FieldShape>({ from: 0, shownLines: 1, count: 1, widest: 0 });
  const [field] = useState(() => new WindowedField(setShape));
  const [area, setArea] = useState<HTMLTextAreaElement | null>(null);

  const attachBox = useCallback(
    (el: HTMLDivElement | null) => {
      field.box = el;
      attach(el);
    },
    [attach, field],
  );
  const attachArea = useCallback(
    (el: HTMLTextAreaElement | null) => {
      field.area = el;
      setArea(el);
    },
    [field],
  );

  // A text that is not this editor's own edit came from outside and starts a new history.
  useLayoutEffect(() => {
    if (!edited) field.rewriteWithNewText(text);
  }, [edited, field, text]);

  useEffect(() => {
    const up = () => field.pointerUp();
    window.addEventListener('pointerup', up);
    return () => window.removeEventListener('pointerup', up);
  }, [field]);

  const report = useCallback(
    (result: Edited | null) => {
      if (result) onEdit(result.text, result.lines);
    },
    [onEdit],
  );
  const step = useCallback((redo: boolean) => report(field.stepHistory(redo)), [field, report]);
  useHistoryInput(area, step);

  const keyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (isModifierKey(event.key)) return;
    // A key acts where the selection is, also when it was scrolled out of the text area.
    field.rewriteAtAwaySelection();
    const taken = runKey(event, {
      undo: () => step(false),
      redo: () => step(true),
      indent: () => report(field.typeOverSelection(INDENT, performance.now())),
      // The moves the text area cannot make on lines it does not hold.
      selectAll: () => field.rewriteToSelectAll(),
      toStart: ({ extend }) => field.scrollAndSelectToEnd(false, extend),
      toEnd: ({ extend }) => field.scrollAndSelectToEnd(true, extend),
      page: ({ down, extend }) => field.scrollAndSelectPage(down, extend),
    });
    if (!taken) onKeyDown(event);
  };

  return (
    <div
      ref={attachBox}
      className={`code-text code-input${coloured ? '' : ' plain'}`}
      onScroll={() => {
        field.rewriteAfterScroll();
        onScroll();
      }}
      style={{ color: coloured ? 'transparent' : 'var(--sx-txt)' }}
    >
      <div
        className="relative"
        style={{ height: shape.count * EDITOR_LINE_HEIGHT, minWidth: `max(100%, ${shape.widest}ch)` }}
      >
        <textarea
          ref={attachArea}
          className="code-window"
          aria-label={label}
          spellCheck={false}
          wrap="off"
          onInput={() => report(field.takeTyping(performance.now()))}
          onKeyDown={keyDown}
          onPointerDown={() => field.pointerDown()}
          style={{ top: shape.from * EDITOR_LINE_HEIGHT, height: shape.shownLines * EDITOR_LINE_HEIGHT }}
        />
      </div>
    </div>
  );
}
