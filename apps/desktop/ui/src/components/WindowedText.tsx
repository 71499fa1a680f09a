import { useCallback, useEffect, useMemo, useRef, useState, type ClipboardEvent, type KeyboardEvent } from 'react';
import { runKey } from '../lib/editor/editorKeys';
import { textBetween, widestLine, type LinePoint } from '../lib/editor/lineSelection';
import { EDITOR_LINE_HEIGHT, EDITOR_TAB_SIZE, EDITOR_TOP_PADDING } from '../lib/editor/editorMetrics';
import { useAreaRows } from '../lib/view/useAreaRows';
import type { EditorSurfaceProps } from './editorSurface';

export interface WindowedTextProps extends EditorSurfaceProps {
  lines: readonly string[];
  wrap: boolean;
}

// Where a selection's boundary falls among the drawn lines; null between them.
function pointOf(box: HTMLElement, node: Node | null, offset: number, lines: readonly string[]): LinePoint | null {
  const el = node instanceof Element ? node : (node?.parentElement ?? null);
  const row = el?.closest<HTMLElement>('[data-index]');
  if (!row || !box.contains(row)) return null;
  const line = Number(row.dataset.index);
  const length = lines[line]?.length ?? 0;
  if (node instanceof Text) return { line, offset: Math.min(offset, length) };
  return { line, offset: offset === 0 ? 0 : length };
}

// A text that cannot be changed and is too long to lay out at once (megabytes freeze the page for
// seconds): only the lines in view are drawn, while copying and select-all still take the whole text.
export function WindowedText({ label, lines, wrap, attach, onScroll, onKeyDown }: WindowedTextProps) {
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const attachBox = useCallback(
    (el: HTMLDivElement | null) => {
      setBox(el);
      attach(el);
    },
    [attach],
  );
  const inner = useRef<HTMLDivElement>(null);
  // The line a selection started on stays drawn while it is scrolled away, so the selection holds.
  const anchor = useRef<number | null>(null);
  // Set by select-all: what is drawn is then only part of what is selected.
  const whole = useRef(false);
  const rows = useAreaRows(box, lines.length, EDITOR_TOP_PADDING, { measured: wrap, keep: () => anchor.current });
  const widest = useMemo(() => (wrap ? 0 : widestLine(lines, EDITOR_TAB_SIZE)), [lines, wrap]);

  useEffect(() => rows.measure(), [rows, wrap]);

  useEffect(() => {
    if (!box) return;
    const follow = () => {
      const selection = document.getSelection();
      if (!selection || selection.rangeCount === 0) return;
      if (whole.current && (selection.anchorNode !== inner.current || selection.focusNode !== inner.current)) {
        whole.current = false;
      }
      anchor.current = pointOf(box, selection.anchorNode, selection.anchorOffset, lines)?.line ?? null;
    };
    document.addEventListener('selectionchange', follow);
    return () => document.removeEventListener('selectionchange', follow);
  }, [box, lines]);

  const keyDown = (event: KeyboardEvent<HTMLElement>) => {
    const taken = runKey(event, {
      // The page's own select-all would take the whole page and only the drawn lines of this text.
      selectAll: () => {
        if (inner.current) document.getSelection()?.selectAllChildren(inner.current);
        whole.current = true;
      },
    });
    if (!taken) onKeyDown(event);
  };

  // The drawn rows alone would miss lines scrolled away and blank lines; the text is taken from the lines.
  const copy = (event: ClipboardEvent<HTMLElement>) => {
    const selection = document.getSelection();
    if (!box || !selection || selection.rangeCount === 0 || selection.isCollapsed) return;
    let text: string | null = null;
    if (whole.current) {
      text = lines.join('\n');
    } else {
      const range = selection.getRangeAt(0);
      const from = pointOf(box, range.startContainer, range.startOffset, lines);
      const to = pointOf(box, range.endContainer, range.endOffset, lines);
      if (from && to) text = textBetween(lines, from, to);
    }
    if (text === null) return;
    event.preventDefault();
    event.clipboardData.setData('text/plain', text);
  };

  return (
    <div
      ref={attachBox}
      role="textbox"
      aria-readonly="true"
      aria-multiline="true"
      aria-label={label}
      tabIndex={0}
      className={`code-text${wrap ? ' wrap' : ''} code-input plain`}
      onScroll={onScroll}
      onKeyDown={keyDown}
      onCopy={copy}
      style={{ color: 'var(--sx-txt)' }}
    >
      <div
        ref={inner}
        className="relative"
        style={{ height: rows.getTotalSize() - EDITOR_TOP_PADDING, minWidth: wrap ? undefined : `${widest}ch` }}
      >
        {rows.getVirtualItems().map((row) => (
          <div
            key={row.index}
            data-index={row.index}
            ref={wrap ? rows.measureElement : undefined}
            className={wrap ? 'code-row wrapped' : 'code-row'}
            style={{ top: row.start - EDITOR_TOP_PADDING, height: wrap ? undefined : EDITOR_LINE_HEIGHT }}
          >
            {lines[row.index]}
          </div>
        ))}
      </div>
    </div>
  );
}
