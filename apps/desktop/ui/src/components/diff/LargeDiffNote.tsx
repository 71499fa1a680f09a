import type { DiffRow } from '../../lib/git/parseDiff';

// Beyond these a file's rows wait for the user to ask for them.
export const LARGE_DIFF_ROWS = 20_000;
export const LARGE_DIFF_CHARS = 1 << 20;

export function isLargeDiff(rows: readonly DiffRow[]): boolean {
  if (rows.length > LARGE_DIFF_ROWS) return true;
  let chars = 0;
  for (const row of rows) {
    chars += row.text.length + 1;
    if (chars > LARGE_DIFF_CHARS) return true;
  }
  return false;
}

export function LargeDiffNote({ rows, onShow }: { rows: number; onShow: () => void }) {
  return (
    <div className="faint meta" style={{ padding: '14px 16px', display: 'flex', alignItems: 'center', gap: 12 }}>
      <span>Large diff — {rows.toLocaleString()} rows not shown.</span>
      <button type="button" className="btn sm ghost" onClick={onShow}>
        Show anyway
      </button>
    </div>
  );
}
