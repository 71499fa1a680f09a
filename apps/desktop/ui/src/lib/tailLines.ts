// CSI, OSC, character-set selection, then any single control character except TAB and LF.
export const ansiPattern =
  // eslint-disable-next-line no-control-regex
  /\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()][A-Za-z0-9]|[\x00-\x08\x0b-\x1f\x7f]/g;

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
