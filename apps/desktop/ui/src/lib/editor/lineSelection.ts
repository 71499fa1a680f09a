// A place in a text split at its line feeds: the line's index and a character offset within it.
export interface LinePoint {
  line: number;
  offset: number;
}

// The text from one place to another (in either order), with a line feed between lines.
export function textBetween(lines: readonly string[], a: LinePoint, b: LinePoint): string {
  const [from, to] = a.line < b.line || (a.line === b.line && a.offset <= b.offset) ? [a, b] : [b, a];
  if (from.line === to.line) return (lines[from.line] ?? '').slice(from.offset, to.offset);
  return [
    (lines[from.line] ?? '').slice(from.offset),
    ...lines.slice(from.line + 1, to.line),
    (lines[to.line] ?? '').slice(0, to.offset),
  ].join('\n');
}

// The width of the longest line in characters of a mono face, a tab reaching the next stop of `tabSize`.
export function widestLine(lines: readonly string[], tabSize: number): number {
  let widest = 0;
  for (const line of lines) {
    let width = line.length;
    if (line.includes('\t')) {
      width = 0;
      for (let i = 0; i < line.length; i++) {
        width = line.charCodeAt(i) === 9 ? (Math.floor(width / tabSize) + 1) * tabSize : width + 1;
      }
    }
    if (width > widest) widest = width;
  }
  return widest;
}
