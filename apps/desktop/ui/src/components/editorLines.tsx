import { useVirtualizer, type Range } from '@tanstack/react-virtual';
import { memo } from 'react';
import { tokenColors, tokenizeLine } from '../lib/editor/highlight';
import { measureRow, observeViewport, rowsKeeping } from './windowed/viewport';

// Every line of the editor is one row of this height while lines do not wrap.
export const editorLineHeight = 20;
// The text's padding above its first line, and a tab's width in characters, as the stylesheet sets them.
export const editorTopPadding = 12;
export const editorTabSize = 2;
const overscan = 10;

// The number of lines of a text, counted without splitting it.
export function lineCountOf(text: string): number {
  let count = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) count++;
  return count;
}

// The editor's rows follow the text area's own scrolling. Rows of wrapped text are measured once
// drawn; `keep` names a row that stays drawn out of view.
export function useAreaRows(
  area: HTMLElement | null,
  count: number,
  paddingStart: number,
  { measured = false, keep }: { measured?: boolean; keep?: () => number | null } = {},
) {
  return useVirtualizer<HTMLElement, HTMLElement>({
    count,
    getScrollElement: () => area,
    estimateSize: () => editorLineHeight,
    paddingStart,
    overscan,
    observeElementRect: observeViewport,
    ...(measured && { measureElement: measureRow }),
    ...(keep && {
      rangeExtractor: (range: Range) => rowsKeeping(range, keep()),
    }),
  });
}

// Line numbers from 1, only those in view; the box around them scrolls with the text area.
export function GutterRows({ area, count }: { area: HTMLElement | null; count: number }) {
  const rows = useAreaRows(area, count, editorTopPadding);
  return (
    <div className="relative" style={{ height: count * editorLineHeight }}>
      {rows.getVirtualItems().map((row) => (
        <div key={row.index} className="gutter-row" style={{ top: row.start - editorTopPadding }}>
          {row.index + 1}
        </div>
      ))}
    </div>
  );
}

export const ColouredLine = memo(function ColouredLine({ line, lang }: { line: string; lang: string }) {
  return (
    <>
      {tokenizeLine(line, lang).map((token, j) => (
        <span key={j} style={{ color: tokenColors[token.t] }}>
          {token.v}
        </span>
      ))}
    </>
  );
});

// Coloured lines in view, each on its own row, while lines do not wrap.
export function WindowedColouring({
  area,
  lines,
  lang,
}: {
  area: HTMLElement | null;
  lines: readonly string[];
  lang: string;
}) {
  const rows = useAreaRows(area, lines.length, editorTopPadding);
  return (
    <div className="relative" style={{ height: lines.length * editorLineHeight }}>
      {rows.getVirtualItems().map((row) => (
        <div
          key={row.index}
          className="code-row"
          style={{ top: row.start - editorTopPadding, height: editorLineHeight }}
        >
          <ColouredLine line={lines[row.index]!} lang={lang} />
        </div>
      ))}
    </div>
  );
}

// Every coloured line, for wrapped text whose rows only the layout knows; lines that did not change
// keep their elements.
export function FullColouring({ lines, lang }: { lines: readonly string[]; lang: string }) {
  return (
    <>
      {lines.map((line, i) => (
        <span key={i}>
          <ColouredLine line={line} lang={lang} />
          {i < lines.length - 1 ? '\n' : null}
        </span>
      ))}
    </>
  );
}
