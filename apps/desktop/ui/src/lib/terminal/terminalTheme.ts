import type { ITheme } from '@xterm/xterm';

const themed: ReadonlyArray<[keyof ITheme, string, string]> = [
  ['background', '--term-bg', '#0e0e10'],
  ['foreground', '--term-fg', '#d6d6da'],
  ['cursor', '--brand', '#5ea2ff'],
  ['cursorAccent', '--term-bg', '#0e0e10'],
  ['red', '--err', '#f87171'],
  ['green', '--live', '#34d399'],
  ['yellow', '--wait', '#fbbf24'],
  ['blue', '--codex', '#5ea2ff'],
  ['magenta', '--tree', '#a78bfa'],
  ['cyan', '--git', '#38cfdd'],
];

const fixed: ITheme = {
  selectionBackground: 'rgba(94,162,255,.25)',
  black: '#2a2a30',
  white: '#c8ccd2',
  brightBlack: '#5c5c64',
  brightRed: '#ff9d9d',
  brightGreen: '#6ee7b7',
  brightYellow: '#fcd34d',
  brightBlue: '#8fc0ff',
  brightMagenta: '#c4b0fd',
  brightCyan: '#7fe3ec',
  brightWhite: '#f2f2f4',
};

// Read once per terminal from the variables as a terminal's host sees them (the light page gives its
// dark box tones of its own); a later theme change reaches new terminals only.
export function terminalTheme(): ITheme {
  const probe = document.createElement('div');
  probe.className = 'term-host';
  probe.hidden = true;
  document.body.append(probe);
  const style = getComputedStyle(probe);
  const theme: Record<string, string> = { ...(fixed as Record<string, string>) };
  for (const [entry, variable, fallback] of themed) {
    theme[entry] = style.getPropertyValue(variable).trim() || fallback;
  }
  probe.remove();
  return theme as ITheme;
}
