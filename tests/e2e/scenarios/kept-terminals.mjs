// What an agent printed stays with its terminal: leaving the session and coming back, or switching to
// the shell and back, shows the whole scrollback, live; Restart starts a new process in a clean view;
// the board's tile shows the work above an input box; copy and paste go through the X selections.
import { execFileSync } from 'node:child_process';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { openScriptedSession } from '../lib/flood.mjs';
import { sleep } from '../lib/processes.mjs';
import { HOST, terminalText, waitForTerminal } from '../lib/terminal.mjs';

// 3,000 numbered lines at some 500 a second, then one line per key read.
const NUMBERED = `#!/bin/sh
echo "pid $$"
i=1
while [ $i -le 3000 ]; do
  echo "line $i"
  [ $((i % 50)) -eq 0 ] && sleep 0.1
  i=$((i+1))
done
echo "all printed"
while read line; do echo "read: [$line]"; done
`;

// Output, then an input box of two rules with a footer under it, as claude draws its prompt.
const BOXED = `#!/bin/sh
echo "the work, line one"
echo "the work, line two"
echo
rule=$(printf '%0.s\\342\\224\\200' $(seq 1 100))
printf '%s\\n> \\n%s\\n  ? for shortcuts\\n' "$rule" "$rule"
exec sleep 600
`;

const numbers = (text) =>
  (text ?? '')
    .split('\n')
    .map((line) => /^line (\d+)$/.exec(line)?.[1])
    .filter(Boolean)
    .map(Number);

function expectAllLines(text, what) {
  const seen = numbers(text);
  const inOrder = seen.length === 3000 && seen.every((n, i) => n === i + 1);
  expectTrue(inOrder, what, 'lines 1 to 3000, each once, in order', `${seen.length} lines, first ${seen.slice(0, 3)}`);
}

const selection = (sandbox, which) =>
  execFileSync('xclip', ['-o', '-selection', which], { env: sandbox.env(), encoding: 'utf8' });

export const tests = [
  {
    name: 'the scrollback survives leaving, a shell switch, and Restart starts anew',
    timeout: 180000,
    async run(sandbox) {
      const { app, route } = await openScriptedSession(sandbox, NUMBERED);
      const first = await waitForTerminal(app, /pid \d+/, 'the stand-in starts');
      const pid = /pid (\d+)/.exec(first)[1];
      await waitForTerminal(app, /line 200\n/, 'the stand-in prints');
      await app.navigate('/sessions');
      await app.waitForPath('/sessions');
      await sleep(1500);
      await app.navigate('/');
      await app.waitForPath('/');
      await sleep(4000);
      await app.navigate(route);
      const back = await waitForTerminal(app, /all printed/, 'the lines printed while away are there', 30000);
      expectAllLines(back, 'coming back shows every line');
      await app.click(HOST);
      await app.typeKeys('back again\uE007');
      await waitForTerminal(app, /read: \[back again\]/, 'the terminal is live after the return');

      await app.click('button=Shell');
      await waitFor(() => app.invoke('pty_running'), {
        accept: (ids) => ids.includes('flood-shell'),
        what: 'the shell runs',
        expected: 'flood-shell among the running ids',
      });
      await app.click('button=Claude');
      expectAllLines(await waitForTerminal(app, /read: \[back again\]/, 'back on the agent'), 'after a shell switch');

      // A mouse selection is the primary selection; Ctrl+Shift+C puts it on the clipboard.
      await app.execute((host) => document.querySelector(host).terminal.selectLines(0, 0), HOST);
      await waitFor(() => selection(sandbox, 'primary'), {
        accept: (text) => text.startsWith('pid '),
        what: 'the primary selection',
        expected: 'the selected line',
      });
      await app.click(HOST);
      await app.execute((host) => document.querySelector(host).terminal.selectLines(0, 0), HOST);
      await app.browser.keys(['Control', 'Shift', 'c']);
      await app.browser.keys(['Control', 'Shift']);
      await waitFor(() => selection(sandbox, 'clipboard'), {
        accept: (text) => text.startsWith('pid '),
        what: 'the clipboard after Ctrl+Shift+C',
        expected: 'the selected line',
      });

      await app.click('button[title="Restart the agent with a clean slate"]');
      const again = await waitFor(() => terminalText(app), {
        accept: (text) => /pid (\d+)/.test(text ?? '') && /pid (\d+)/.exec(text)[1] !== pid,
        timeout: 15000,
        what: 'Restart starts a new process',
        expected: 'another pid',
      });
      expectEqual(again.split('\n').filter((line) => line.startsWith('pid ')).length, 1, 'the restarted view is clean');
    },
  },
  {
    name: 'a tile shows the lines above the agent input box',
    timeout: 90000,
    async run(sandbox) {
      const { app } = await openScriptedSession(sandbox, BOXED);
      await waitForTerminal(app, /for shortcuts/, 'the stand-in draws its box');
      await app.navigate('/sessions');
      await app.waitForPath('/sessions');
      const preview = await waitFor(() => app.text('[data-testid="tile-preview"]'), {
        accept: (text) => /the work, line two/.test(text ?? ''),
        timeout: 15000,
        what: 'the tile shows the work',
        expected: 'the output lines',
      });
      expectTrue(!/for shortcuts|─/.test(preview), 'the tile leaves the box out', 'no box or footer', preview);
    },
  },
];
