import type { DiffRow } from '../../lib/git/parseDiff';

// Only the rows in view are drawn, so the width they share comes from the longest text of all: in
// characters of the mono face (a tab as a full tab stop) beside the 106 px of numbers, bar and sign
// and the 16 px after the text.
export function widestRow(rows: readonly DiffRow[]): string {
  let widest = 0;
  for (const row of rows) {
    let width = row.text.length;
    for (let i = row.text.indexOf('\t'); i >= 0; i = row.text.indexOf('\t', i + 1)) width += 7;
    if (width > widest) widest = width;
  }
  return `max(100%, calc(${widest}ch + 122px))`;
}
