import { Terminal } from '@xterm/headless';
import { describe, expect, it } from 'vitest';
import { recorded } from '../../test/terminalFixtures';
import { tileLines, workLines } from './screenLines';

const RULE = '\u2500'.repeat(60);

// A real emulator draws the screen, so cursor moves and redraws land where the program put them.
async function drawn(output: string, cols = 80, rows = 16): Promise<Terminal> {
  const term = new Terminal({ cols, rows, allowProposedApi: true });
  await new Promise<void>((done) => term.write(output, done));
  return term;
}

describe('tile lines', () => {
  it.each<[string, string[], string[]]>([
    ['no box: the last lines', ['a', 'b', '', 'c'], ['a', 'b', 'c']],
    [
      'two rules round the input, a footer under them',
      ['work 1', 'work 2', RULE, '> typed', RULE, '  ? for shortcuts'],
      ['work 1', 'work 2'],
    ],
    [
      'a frame with its corners',
      ['work', '\u256d' + RULE + '\u256e', '\u2502 > \u2502', '\u2570' + RULE + '\u256f'],
      ['work'],
    ],
    [
      'a rule far above the bottom is output, not a box',
      ['x', RULE, ...Array.from({ length: 24 }, (_, i) => `l${i}`)],
      Array.from({ length: 7 }, (_, i) => `l${i + 17}`),
    ],
    ['a short line of dashes is text', ['work', '\u2500\u2500 note', 'more'], ['work', '\u2500\u2500 note', 'more']],
  ])('%s', (_, screen, expected) => {
    expect(workLines(screen)).toEqual(expected);
  });

  it('reads the screen as drawn: a redraw in place shows its result, not its steps', async () => {
    // Progress drawn over itself with carriage returns, then a box drawn under it by cursor moves.
    const term = await drawn(
      `step 1\r\nworking 10%\rworking 99%\r\n\r\n${RULE}\r\n> \r\n${RULE}\r\n\x1b[2A\x1b[3Cinput`,
    );
    expect(tileLines(term)).toEqual(['step 1', 'working 99%']);
  });

  it('of the real claude, the lines above its input box: not the typed line, the rules or the footer', async () => {
    const term = await drawn(new TextDecoder().decode(recorded('claude/start', 'claude/typed-line')), 80, 24);
    const lines = tileLines(term);
    expect(lines.at(-1)).toBe('\u258e https://code.claude.com/docs/en/permission-modes');
    expect(lines.join('\n')).not.toMatch(/hello world|auto mode on|\/effort|\u2500/);
  });

  it('shows the rows at the terminal width, one screen row each', async () => {
    const term = await drawn(`${'w'.repeat(30)}\r\n`, 20);
    expect(tileLines(term)).toEqual(['w'.repeat(20), 'w'.repeat(10)]);
  });

  it('in a scrolled terminal reads the visible screen, not the scrollback', async () => {
    const lines = Array.from({ length: 40 }, (_, i) => `n${i}`).join('\r\n');
    const term = await drawn(lines, 80, 10);
    expect(tileLines(term, 3)).toEqual(['n37', 'n38', 'n39']);
  });
});
