import { Terminal } from '@xterm/headless';
import { loadUnicode11 } from './unicodeWidths';

// The screen a tile's preview is drawn on: wider and taller than most terminal views, so that what an
// agent drew at its own size stays in place.
export const PREVIEW_COLS = 120;
export const PREVIEW_ROWS = 40;
// A tail this long has been cut at an arbitrary byte by the native side.
const FULL_TAIL_BYTES = 12288;
const ESC = 0x1b;

// A cut tail starts inside whatever was being drawn: from its first escape on, the draw is whole.
function fromWholeDraw(output: Uint8Array): Uint8Array {
  if (output.byteLength < FULL_TAIL_BYTES) return output;
  const at = output.indexOf(ESC);
  return at > 0 ? output.subarray(at) : output;
}

// The last non-blank lines of the screen that `output` draws on a terminal of the preview's size,
// read back as text: what a user would see there, without escapes or redrawn-over debris.
export function tailLines(output: Uint8Array | string, count = 7): Promise<string[]> {
  const term = new Terminal({ cols: PREVIEW_COLS, rows: PREVIEW_ROWS, scrollback: 0, allowProposedApi: true });
  loadUnicode11(term);
  const data = typeof output === 'string' ? output : fromWholeDraw(output);
  return new Promise((resolve) => {
    term.write(data, () => {
      const buffer = term.buffer.active;
      const lines: string[] = [];
      for (let row = 0; row < term.rows; row++) {
        const line =
          buffer
            .getLine(buffer.baseY + row)
            ?.translateToString(true)
            .trimEnd() ?? '';
        if (line.trim() !== '') lines.push(line);
      }
      term.dispose();
      resolve(count > 0 ? lines.slice(-count) : []);
    });
  });
}
