import { memo } from 'react';
import { EDITOR_LINE_HEIGHT, EDITOR_TOP_PADDING } from '../lib/editor/editorMetrics';
import { TOKEN_COLORS, tokenizeLine } from '../lib/editor/highlight';
import { useAreaRows } from '../lib/view/useAreaRows';

export const ColouredLine = memo(function ColouredLine({ line, lang }: { line: string; lang: string }) {
  return (
    <>
      {tokenizeLine(line, lang).map((token, j) => (
        <span key={j} style={{ color: TOKEN_COLORS[token.t] }}>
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
  const rows = useAreaRows(area, lines.length, EDITOR_TOP_PADDING);
  return (
    <div className="relative" style={{ height: lines.length * EDITOR_LINE_HEIGHT }}>
      {rows.getVirtualItems().map((row) => (
        <div
          key={row.index}
          className="code-row"
          style={{ top: row.start - EDITOR_TOP_PADDING, height: EDITOR_LINE_HEIGHT }}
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
