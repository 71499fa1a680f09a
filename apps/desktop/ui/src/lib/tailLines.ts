// In this order: CSI (parameter bytes, intermediate bytes, one final byte); OSC ended by BEL or ST;
// DCS, PM and APC strings ended by ST; ESC with one intermediate and a final (character-set
// selection among them); then any single control character except TAB and LF.
export const ansiPattern =
  // eslint-disable-next-line no-control-regex
  /\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[P^_][^\x1b]*\x1b\\|\x1b[\x20-\x2f][\x30-\x7e]|[\x00-\x08\x0b-\x1f\x7f]/g;

// The last non-blank lines of raw terminal output, escape sequences removed (not a screen render).
export function tailLines(text: string, count = 7): string[] {
  const lines = text
    .replace(/\r\n/g, '\n')
    .replace(/\r/g, '\n')
    .replace(ansiPattern, '')
    .split('\n')
    .map((line) => line.trimEnd())
    .filter((line) => line.trim() !== '');
  return count > 0 ? lines.slice(-count) : [];
}
