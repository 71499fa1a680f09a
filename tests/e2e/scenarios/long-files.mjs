// Files too long to lay out at once in the real web view: a 3 MB log shown cut at 2 MiB, drawn a
// window of lines at a time, scrolled to its end, and copied whole with Ctrl+A and Ctrl+C; a
// 30,000-line text edited a window at a time, saved whole, with undo across the moves.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { storedProject, storeRecords } from '../lib/records.mjs';

const CUT = 2 * 1024 * 1024;

async function openFolder(app, folder) {
  const info = await app.invoke('inspect_project', { path: folder });
  await storeRecords(app, { projects: [storedProject(info, 'p1')] });
  await app.open('/project/p1');
  await app.click('button.tab=Files');
}

// The drawn lines of the read-only view, with the header's words.
const windowedView = (app, file) =>
  app.execute((label) => {
    const box = document.querySelector(`[role="textbox"][aria-label="${label}"]`);
    if (!box) return null;
    const rows = [...box.querySelectorAll('[data-index]')];
    return {
      readOnly: box.getAttribute('aria-readonly'),
      textAreas: document.querySelectorAll('textarea').length,
      drawn: rows.length,
      first: rows[0]?.textContent ?? null,
      last: rows.at(-1)?.textContent ?? null,
      head: box.closest('.editor').firstElementChild.textContent,
    };
  }, file);

export const tests = [
  {
    name: 'a file cut at 2 MiB opens read-only, draws only the lines in view and copies whole',
    async run(sandbox) {
      const folder = path.join(sandbox.home, 'work', 'logs');
      mkdirSync(folder, { recursive: true });
      const lines = Array.from({ length: 150000 }, (_, i) => (i % 10 === 9 ? '' : `${i + 1} request served ok`));
      const whole = lines.join('\n');
      writeFileSync(path.join(folder, 'big.log'), whole);
      const shown = whole.slice(0, CUT);
      const shownLines = shown.split('\n');

      const app = await sandbox.launch();
      await app.passOnboarding();
      await openFolder(app, folder);
      await app.click('button.treerow[title="big.log"]');
      const opened = await waitFor(() => windowedView(app, 'big.log'), { what: 'big.log opens', expected: 'its text' });
      expectEqual([opened.readOnly, opened.textAreas, opened.first], ['true', 0, '1 request served ok'], 'big.log');
      expectTrue(opened.drawn < 200, 'only the lines in view are drawn', 'under 200 rows', opened.drawn);
      expectTrue(
        // The page writes the count with its locale's digit grouping.
        opened.head.replace(/\D(?=\d{3}\b)/g, '').includes(`${shownLines.length} lines`) &&
          opened.head.includes('truncated'),
        'the header counts the lines shown and says the file is cut',
        `${shownLines.length} lines, truncated`,
        opened.head,
      );

      await app.execute(() => {
        const box = document.querySelector('[role="textbox"][aria-label="big.log"]');
        box.scrollTop = box.scrollHeight;
      });
      await waitFor(() => windowedView(app, 'big.log'), {
        accept: (v) => v.last === shownLines.at(-1),
        what: 'the end of the text after scrolling to it',
        expected: shownLines.at(-1),
      });

      await app.click('[role="textbox"][aria-label="big.log"]');
      await app.control('a');
      await app.control('c');
      const clipboard = await waitFor(
        () => {
          try {
            return execFileSync('xclip', ['-selection', 'clipboard', '-o'], {
              env: sandbox.env(),
              encoding: 'utf8',
              maxBuffer: 4 * CUT,
              timeout: 5000,
            });
          } catch {
            return null;
          }
        },
        { accept: (t) => t !== null && t.length > 0, what: 'the clipboard after Ctrl+A, Ctrl+C', expected: 'text' },
      );
      expectTrue(clipboard === shown, 'Ctrl+A, Ctrl+C copies the whole text shown', `${shown.length} characters`, {
        length: clipboard.length,
        start: clipboard.slice(0, 40),
      });
      await app.capture('editor-cut-file');
    },
  },
  {
    name: 'a 30,000-line text is edited a window at a time: keys at its top, middle and end, undo, save whole',
    async run(sandbox) {
      const folder = path.join(sandbox.home, 'work', 'notes');
      mkdirSync(folder, { recursive: true });
      const file = path.join(folder, 'long.txt');
      const lines = Array.from({ length: 30000 }, (_, i) => `row ${i + 1}`);
      writeFileSync(file, lines.join('\n'));

      const app = await sandbox.launch();
      await app.passOnboarding();
      await openFolder(app, folder);
      await app.click('button.treerow[title="long.txt"]');
      const area = 'textarea[aria-label="long.txt"]';
      await app.waitForSelector(area);
      const held = () => app.execute((s) => document.querySelector(s).value.split('\n'), area);
      const first = await held();
      expectTrue(first.length < 200, 'the text area holds only the lines in view', 'under 200 lines', first.length);

      await app.click(area);
      await app.control('\uE011'); // Home
      await app.typeKeys('top ');
      await app.execute((s) => {
        document.querySelector(s).closest('.code-input').scrollTop = 20000 * 20;
      }, area);
      await waitFor(held, {
        accept: (h) => h.includes('row 20001'),
        what: 'the lines scrolled to in the text area',
        expected: 'row 20001',
      });
      await app.click(area);
      await app.typeKeys('mid');
      // Down past the lines the text area held when the key was typed; one call per key, as the
      // driver sends a run of one key as a single press.
      for (let i = 0; i < 80; i++) await app.browser.keys(['\uE015']);
      await app.typeKeys('low');
      await app.control('\uE010'); // End
      await app.typeKeys(' end');
      await app.control('z');
      await app.control('s');

      const saved = await waitFor(() => readFileSync(file, 'utf8').split('\n'), {
        accept: (s) => s[0] === 'top row 1',
        what: 'long.txt on disk after Ctrl+S',
        expected: 'its first line typed into',
      });
      const edited = saved.flatMap((l, i) => (l.includes('mid') ? [i] : []));
      const lower = saved.flatMap((l, i) => (l.includes('low') ? [i] : []));
      expectEqual(
        { count: saved.length, last: saved.at(-1), edited: edited.length, lower: lower.map((i) => i - edited[0]) },
        { count: 30000, last: 'row 30000', edited: 1, lower: [80] },
        'the saved text: every line, the key at its end undone, keys far down and 80 lines below them',
      );
      expectTrue(
        edited[0] >= 19900 && edited[0] <= 20100,
        'the middle key went to the line clicked',
        'a line near 20,000',
        edited[0],
      );
      const restored = saved.map((l, i) => (i === 0 ? l.slice(4) : l.replace(/mid|low/, '')));
      expectTrue(
        restored.join('\n') === lines.join('\n'),
        'nothing else of the text changed',
        'the other 29,997 lines as they were',
        'a difference',
      );
    },
  },
];
