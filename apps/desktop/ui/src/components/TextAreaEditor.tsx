import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { changeBetween, EditHistory } from '../lib/editor/editHistory';
import { INDENT, replaceSelection, runKey } from '../lib/editor/editorKeys';
import { useHistoryInput } from '../lib/view/useHistoryInput';
import type { EditorSurfaceProps } from './editorSurface';

export interface TextAreaEditorProps extends EditorSurfaceProps {
  text: string;
  readOnly: boolean;
  wrap: boolean;
  // Drawn under a layer of coloured lines: the text area's own text is then clear.
  coloured: boolean;
  onEdit: (text: string) => void;
}

// A text held whole by one text area, with the editor's own history: the field's history would lose
// the edits made for it (an indent) and answer other keys than a long text's editor does.
export function TextAreaEditor({
  label,
  text,
  readOnly,
  wrap,
  coloured,
  onEdit,
  attach,
  onScroll,
  onKeyDown,
}: TextAreaEditorProps) {
  const [history] = useState(() => new EditHistory());
  const [area, setArea] = useState<HTMLTextAreaElement | null>(null);
  // The last text this editor made itself: any other comes from outside and starts a new history.
  const ownText = useRef(text);
  // Where the selection goes once a text this editor made is in the field.
  const pendingSelection = useRef<[number, number] | null>(null);

  const attachArea = useCallback(
    (el: HTMLTextAreaElement | null) => {
      setArea(el);
      attach(el);
    },
    [attach],
  );

  useLayoutEffect(() => {
    if (text !== ownText.current) {
      ownText.current = text;
      history.clear();
    }
    const selection = pendingSelection.current;
    pendingSelection.current = null;
    if (selection && area) area.setSelectionRange(...selection);
  }, [area, history, text]);

  const change = (next: string, selection: [number, number] | null) => {
    const edit = changeBetween(text, next, 0, performance.now());
    if (edit) history.record(edit);
    ownText.current = next;
    pendingSelection.current = selection;
    onEdit(next);
  };

  const step = useCallback(
    (redo: boolean) => {
      const restored = readOnly ? null : redo ? history.redo(text) : history.undo(text);
      if (!restored) return;
      ownText.current = restored.text;
      pendingSelection.current = restored.selection;
      onEdit(restored.text);
    },
    [history, onEdit, readOnly, text],
  );

  useHistoryInput(area, step);

  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const area = event.currentTarget;
    const taken =
      !readOnly &&
      runKey(event, {
        undo: () => step(false),
        redo: () => step(true),
        indent: () => {
          const typed = replaceSelection(area.value, [area.selectionStart, area.selectionEnd], INDENT);
          change(typed.text, typed.selection);
        },
      });
    if (!taken) onKeyDown(event);
  };

  return (
    <textarea
      ref={attachArea}
      // Plain text needs no layer: the text area shows it in the layer's colour.
      className={`code-text${wrap ? ' wrap' : ''} code-input${coloured ? '' : ' plain'}`}
      aria-label={label}
      value={text}
      readOnly={readOnly}
      spellCheck={false}
      wrap={wrap ? 'soft' : 'off'}
      onChange={(e) => change(e.target.value, null)}
      onScroll={onScroll}
      onKeyDown={keyDown}
      style={{ color: coloured ? 'transparent' : 'var(--sx-txt)' }}
    />
  );
}
