// Coming back to a running session: the view takes the terminal over (its tail, then its stream), a
// full-screen program draws its screen again at once, replayed queries are not answered again, and
// the exit after the return shows the panel below the last screen.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { openScriptedSession } from '../lib/flood.mjs';
import { sleep } from '../lib/processes.mjs';
import { HOST, leaveAndReturn, terminalText, waitForTerminal, watchKeyEcho } from '../lib/terminal.mjs';

// Draws on the alternate screen by cursor addressing only, and all of it again on SIGWINCH. Between
// draws it rewrites one cell every 20 ms behind a long run of attributes, so that after a second the
// terminal's kept tail holds no whole draw: only a redraw shows the title again. It asks for the
// device attributes once at start and shows how many answers came, and the last key it read; "q"
// ends it with its reason on the screen.
const FULL_SCREEN = String.raw`#!/usr/bin/env python3
import os, select, signal, sys, termios, tty
tty.setraw(0)
state = {'key': '-', 'answers': 0, 'ticks': 0, 'draws': 0}
def out(text): os.write(1, text.encode())
def draw(*_):
    state['draws'] += 1
    cols, rows = os.get_terminal_size(1)
    out('\x1b[?1049h\x1b[2J\x1b[1;1Hfull-screen stand-in\x1b[3;1Hlast key: %s\x1b[4;1Hanswers: %d'
        '\x1b[6;1Hdraws: %d\x1b[%d;1Hsize %dx%d' % (state['key'], state['answers'], state['draws'], rows, rows, cols))
signal.signal(signal.SIGWINCH, draw)
draw()
out('\x1b[c')
pending = b''
while True:
    try:
        ready, _, _ = select.select([0], [], [], 0.02)
    except InterruptedError:
        continue
    if not ready:
        state['ticks'] += 1
        out('\x1b[8;1H' + '\x1b[0m' * 400 + 'tick %d' % state['ticks'])
        continue
    pending += os.read(0, 1024)
    while pending.startswith(b'\x1b[?') and b'c' in pending:
        pending = pending[pending.index(b'c') + 1:]
        state['answers'] += 1
        out('\x1b[4;1Hanswers: %d' % state['answers'])
    if pending and not pending.startswith(b'\x1b'):
        key, pending = pending[:1].decode(), pending[1:]
        if key == 'q':
            out('\x1b[10;1Hstopped: asked to quit by the user')
            sys.exit(0)
        state['key'] = key
        out('\x1b[3;1Hlast key: %s' % key)
    elif pending.startswith(b'\x1b') and not pending.startswith(b'\x1b[?'):
        pending = b''
`;

// Asks for the device attributes once and keeps what comes back on its input in a file, then prints
// numbered lines at a steady pace after a line of wide characters. Its output stays well inside the
// kept tail, so every return replays the query.
const TICKER = `#!/bin/sh
stty raw -echo
printf '\\033[c'
cat -v < /dev/tty > "$HOME/answers" &
printf 'wide: \\360\\237\\230\\200\\344\\270\\255|\\r\\n'
i=0; while :; do printf 'line %d\\r\\n' $i; i=$((i+1)); sleep 0.05; done
`;

async function pressKey(app, key) {
  await app.click(HOST);
  await app.typeKeys(key);
}

const numbersOf = (text) => [...(text ?? '').matchAll(/^line (\d+)$/gm)].map((m) => Number(m[1]));

export const tests = [
  {
    name: 'a full-screen program is live after a return: its screen at once, keys, one answer to its query, and its exit',
    timeout: 120000,
    async run(sandbox) {
      const { app, route } = await openScriptedSession(sandbox, FULL_SCREEN);
      await waitForTerminal(app, /answers: 1/, 'the program starts and gets its answer', 15000);

      for (let round = 1; round <= 3; round++) {
        await leaveAndReturn(app, route, 1200);
        // The tail of a second away holds only the one cell rewritten: the title comes from a redraw.
        await waitForTerminal(
          app,
          /full-screen stand-in[\s\S]*tick \d+/,
          `the whole screen after return ${round}`,
          4000,
        );
        const key = String(round);
        await app.click(HOST);
        await watchKeyEcho(app, `last key: ${key}`);
        await app.typeKeys(key);
        await waitFor(() => app.execute(() => window.__echo.took), {
          accept: (ms) => typeof ms === 'number',
          what: `a key typed after return ${round}`,
          expected: 'the key on the screen',
        });
      }
      await sleep(500);
      const screen = await terminalText(app);
      expectTrue(
        /answers: 1\n/.test(screen ?? ''),
        'answers to the query asked once, after three returns',
        'answers: 1',
        screen,
      );

      const ticks = async () => Number(/tick (\d+)/.exec((await terminalText(app)) ?? '')?.[1] ?? -1);
      const before = await ticks();
      await sleep(500);
      expectTrue(
        (await ticks()) > before,
        'the screen keeps changing after the return',
        `a tick above ${before}`,
        await ticks(),
      );

      await pressKey(app, 'q');
      await waitFor(() => app.text('main'), {
        accept: (text) => /Process exited · /.test(text ?? ''),
        what: 'the exited panel after the exit',
        expected: 'Process exited · <age>',
      });
      const last = await terminalText(app);
      expectTrue(
        /stopped: asked to quit by the user/.test(last ?? ''),
        'the last screen above the exited panel',
        'the reason it stopped',
        last,
      );
    },
  },
  {
    name: 'output while away and after returns is in the view once and in order, a replayed query is not answered again, wide characters take two cells',
    timeout: 120000,
    async run(sandbox) {
      const { app, route, id } = await openScriptedSession(sandbox, TICKER);
      await waitForTerminal(app, /line 5\n/, 'the program prints', 15000);
      await leaveAndReturn(app, route, 1500);
      await leaveAndReturn(app, route, 300);
      await leaveAndReturn(app, route, 300);
      const back = numbersOf(await waitForTerminal(app, /line \d+/, 'the view after the return'));
      await sleep(1000);
      await app.invoke('pty_kill', { id });
      await waitFor(() => app.text('main'), {
        accept: (text) => /Process exited · /.test(text ?? ''),
        what: 'the exited panel after the kill',
        expected: 'Process exited · <age>',
      });
      const seen = numbersOf(await terminalText(app));
      const first = seen[0] ?? -1;
      expectEqual(
        seen,
        seen.map((_, i) => first + i),
        'the numbered lines in the view: each once, in order, none missing',
      );
      expectEqual(first, 0, 'the first line, from the tail');
      expectTrue(
        seen.at(-1) > back.at(-1) + 10,
        'lines printed after the return reach the view',
        `beyond line ${back.at(-1) + 10}`,
        seen.at(-1),
      );

      const answers = readFileSync(path.join(sandbox.home, 'answers'), 'utf8');
      expectEqual(answers.match(/\^\[\[\?[0-9;]*c/g), ['^[[?1;2c'], 'answers the program read to its one query');

      const widths = await app.execute((host) => {
        const buffer = document.querySelector(host).terminal.buffer.active;
        for (let y = 0; y < buffer.length; y++) {
          const line = buffer.getLine(y);
          if (!line.translateToString(true).startsWith('wide: ')) continue;
          const cells = [];
          for (let x = 6; x < 11; x++) cells.push([line.getCell(x).getChars(), line.getCell(x).getWidth()]);
          return JSON.stringify(cells);
        }
        return null;
      }, HOST);
      expectEqual(
        JSON.parse(widths),
        [
          ['😀', 2],
          ['', 0],
          ['中', 2],
          ['', 0],
          ['|', 1],
        ],
        'the cells of an emoji and a CJK character',
      );
    },
  },
];
