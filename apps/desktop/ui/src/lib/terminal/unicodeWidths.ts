import { Unicode11Addon } from '@xterm/addon-unicode11';

interface WidthsHost {
  loadAddon(addon: Unicode11Addon): void;
  unicode: { activeVersion: string };
}

// Unicode 11 character widths, as bash and the agents count them: emoji and CJK take two cells.
export function loadUnicode11(term: WidthsHost): void {
  term.loadAddon(new Unicode11Addon());
  term.unicode.activeVersion = '11';
}
