import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { changeBetween, EditHistory, type Restored } from '../lib/editor/editHistory';
import { editorCommandOf, INDENT, replaceSelection } from '../lib/editor/editorKeys';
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

  const restore = (restored: Restored | null) => {
    if (!restored) return;
    ownText.current = restored.text;
    pendingSelection.current = restored.selection;
    onEdit(restored.text);
  };

  const step = (redo: boolean) => {
    if (!readOnly) restore(redo ? history.redo(text) : history.undo(text));
  };

  useHistoryInput(area, step);

  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const command = readOnly ? null : editorCommandOf(event);
    switch (command?.kind) {
      case 'undo':
      case 'redo':
        event.preventDefault();
        step(command.kind === 'redo');
        return;
      case 'indent': {
        event.preventDefault();
        const { selectionStart, selectionEnd, value } = event.currentTarget;
        const typed = replaceSelection(value, [selectionStart, selectionEnd], INDENT);
        change(typed.text, typed.selection);
        return;
      }
    }
    onKeyDown(event);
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
