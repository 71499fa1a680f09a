// What a tile shows of an agent: the last lines of its screen as the emulator drew it, at the
// terminal's own width. An agent that draws an input box under its output (claude's rules or frame,
// and the footer under them) shows the lines above the box: its work, not its chrome.

export interface ScreenBuffer {
  readonly baseY: number;
  readonly length: number;
  getLine(y: number): { translateToString(trimRight?: boolean): string } | undefined;
}

export interface ScreenSource {
  readonly rows: number;
  readonly buffer: { readonly active: ScreenBuffer };
}

// How far above the box's lower edge its upper edge may be: a few lines of typed input.
const BOX_HEIGHT = 12;
// Below the box: the agent's footer and hints.
const BELOW_BOX = 8;

const isBoxDrawing = (c: string) => c >= '\u2500' && c <= '\u257f';

// A rule or a frame's top or bottom edge: mostly box-drawing characters, starting with one.
export function isRule(line: string): boolean {
  const text = line.trim();
  if (text.length < 8 || !isBoxDrawing(text[0]!)) return false;
  let drawn = 0;
  for (const c of text) if (isBoxDrawing(c)) drawn++;
  return drawn >= text.length * 0.8;
}

// The lines above the input box at the bottom of `lines`, or all of them when there is none.
export function aboveInputBox(screen: readonly string[]): readonly string[] {
  // A short screen leaves blank rows under what was drawn.
  let drawn = screen.length;
  while (drawn > 0 && screen[drawn - 1]!.trim() === '') drawn--;
  const lines = screen.slice(0, drawn);
  let lower = -1;
  for (let y = lines.length - 1; y >= 0 && y >= lines.length - 1 - BELOW_BOX - BOX_HEIGHT; y--) {
    if (isRule(lines[y]!)) {
      lower = y;
      break;
    }
  }
  if (lower < 0 || lower < lines.length - 1 - BELOW_BOX - BOX_HEIGHT) return lines;
  let upper = lower;
  for (let y = lower - 1; y >= 0 && y >= lower - BOX_HEIGHT; y--) {
    if (isRule(lines[y]!)) {
      upper = y;
      break;
    }
  }
  return lines.slice(0, upper);
}

export function workLines(lines: readonly string[], count = 7): string[] {
  return aboveInputBox(lines)
    .map((line) => line.trimEnd())
    .filter((line) => line.trim() !== '')
    .slice(-count);
}

// The visible screen of the emulator's active buffer, each row as drawn.
export function screenRows(source: ScreenSource): string[] {
  const { active } = source.buffer;
  const rows: string[] = [];
  const end = Math.min(active.baseY + source.rows, active.length);
  for (let y = active.baseY; y < end; y++) rows.push(active.getLine(y)?.translateToString(true) ?? '');
  return rows;
}

export const tileLines = (source: ScreenSource, count = 7): string[] => workLines(screenRows(source), count);
