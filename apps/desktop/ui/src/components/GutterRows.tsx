import { EDITOR_LINE_HEIGHT, EDITOR_TOP_PADDING } from '../lib/editor/editorMetrics';
import { useAreaRows } from '../lib/view/useAreaRows';

// Line numbers from 1, only those in view; the box around them scrolls with the text area.
export function GutterRows({ area, count }: { area: HTMLElement | null; count: number }) {
  const rows = useAreaRows(area, count, EDITOR_TOP_PADDING);
  return (
    <div className="relative" style={{ height: count * EDITOR_LINE_HEIGHT }}>
      {rows.getVirtualItems().map((row) => (
        <div key={row.index} className="gutter-row" style={{ top: row.start - EDITOR_TOP_PADDING }}>
          {row.index + 1}
        </div>
      ))}
    </div>
  );
}
