// Saving never loses a byte: a file that is not UTF-8 stays as it is, a file an agent changed on disk
// is not overwritten without asking, picking another file with unsaved edits asks first, a file
// deleted while open can be saved again, and stored data that cannot reach the disk is told.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { addProject } from '../lib/records.mjs';

const LATIN1 = Buffer.from('caf\xe9 cr\xe8me\n', 'latin1');

function makeFolder(sandbox) {
  const folder = path.join(sandbox.home, 'work', 'notes');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'latin1.txt'), LATIN1);
  writeFileSync(path.join(folder, 'notes.md'), 'first\n');
  writeFileSync(path.join(folder, 'other.md'), 'other\n');
  return folder;
}

const areaOf = (file) => `textarea[aria-label="${file}"]`;

async function openFile(app, file) {
  await app.click(`button.treerow[title="${file}"]`);
  await app.waitForSelector(areaOf(file));
}

// Puts the caret at the end of the editor's text and types `keys`, one key per call.
async function typeAtEnd(app, file, keys) {
  await app.click(areaOf(file));
  await app.execute((s) => {
    const area = document.querySelector(s);
    area.setSelectionRange(area.value.length, area.value.length);
  }, areaOf(file));
  for (const key of keys) await app.typeKeys(key);
  await waitFor(() => app.exists('[title="Unsaved changes"]'), { what: 'the unsaved mark', expected: 'shown' });
}

const bannerText = (app) => app.text('section.pane [role="alert"]');

export const tests = [
  {
    name: 'a Latin-1 file keeps its bytes, a change on disk is not overwritten unasked, a file switch with edits asks',
    async run(sandbox) {
      const folder = makeFolder(sandbox);
      const file = (rel) => path.join(folder, rel);
      const app = await sandbox.launch();
      await app.passOnboarding();
      const { id } = await addProject(app, folder);
      await app.open(`/project/${id}`);
      await app.click('button.tab=Files');

      await openFile(app, 'latin1.txt');
      const note = await waitFor(() => app.text('section.pane .editor-note'), {
        what: 'the note on a file that is not UTF-8',
        expected: 'a note',
      });
      expectTrue(note.includes('not valid UTF-8'), 'the note says why it is read-only', 'not valid UTF-8', note);
      expectEqual(
        await app.execute((s) => document.querySelector(s).readOnly, areaOf('latin1.txt')),
        true,
        'the text area is read-only',
      );
      await app.click(areaOf('latin1.txt'));
      await app.control('s');
      await app.capture('editor-not-utf8');
      expectEqual(readFileSync(file('latin1.txt')).equals(LATIN1), true, 'the Latin-1 bytes after Ctrl+S');

      await openFile(app, 'notes.md');
      await typeAtEnd(app, 'notes.md', 'x');
      writeFileSync(file('notes.md'), 'an agent wrote this\n');
      await app.control('s');
      const warning = await waitFor(() => bannerText(app), {
        what: 'the changed-on-disk banner',
        expected: 'a banner',
      });
      expectTrue(
        warning.includes('notes.md changed on disk since it was opened'),
        'the banner says the file changed on disk',
        'changed on disk',
        warning,
      );
      expectEqual(readFileSync(file('notes.md'), 'utf8'), 'an agent wrote this\n', "the agent's edit is still there");
      await app.capture('editor-changed-on-disk');
      await app.click('//section[contains(@class, "pane")]//button[normalize-space()="Overwrite"]');
      await waitFor(() => readFileSync(file('notes.md'), 'utf8'), {
        accept: (t) => t === 'first\nx',
        what: 'the file after Overwrite',
        expected: '"first\\nx"',
      });

      await typeAtEnd(app, 'notes.md', 'y');
      await app.click('button.treerow[title="other.md"]');
      const prompt = await waitFor(() => app.text('[role="alertdialog"]'), {
        what: 'the unsaved-edits prompt',
        expected: 'a prompt',
      });
      expectTrue(prompt.includes('Save changes to notes.md?'), 'the prompt names the file', 'notes.md', prompt);
      await app.capture('editor-unsaved-prompt');
      await app.click('//*[@role="alertdialog"]//button[normalize-space()="Cancel"]');
      expectEqual(
        await app.execute((s) => document.querySelector(s)?.value ?? null, areaOf('notes.md')),
        'first\nxy',
        'Cancel keeps the file and its edits',
      );
      await app.click('button.treerow[title="other.md"]');
      await app.click('//*[@role="alertdialog"]//button[normalize-space()="Discard"]');
      await app.waitForSelector(areaOf('other.md'));
      expectEqual(readFileSync(file('notes.md'), 'utf8'), 'first\nx', 'Discard wrote nothing');
    },
  },
  {
    name: 'a file deleted while open is made again by Save again with the edit',
    async run(sandbox) {
      const folder = makeFolder(sandbox);
      const notes = path.join(folder, 'notes.md');
      const app = await sandbox.launch();
      await app.passOnboarding();
      const { id } = await addProject(app, folder);
      await app.open(`/project/${id}`);
      await app.click('button.tab=Files');
      await openFile(app, 'notes.md');
      await typeAtEnd(app, 'notes.md', 'z');
      rmSync(notes);
      await app.control('s');
      const warning = await waitFor(() => bannerText(app), { what: 'the deleted-file banner', expected: 'a banner' });
      expectTrue(
        warning.includes('notes.md was deleted since it was opened'),
        'the banner says so',
        'deleted',
        warning,
      );
      expectEqual(existsSync(notes), false, 'nothing written before the user chose');
      await app.capture('editor-deleted');
      await app.click('//section[contains(@class, "pane")]//button[normalize-space()="Save again"]');
      await waitFor(() => (existsSync(notes) ? readFileSync(notes, 'utf8') : null), {
        accept: (t) => t === 'first\nz',
        what: 'the file after Save again',
        expected: '"first\\nz"',
      });
      await waitFor(async () => !(await app.exists('[title="Unsaved changes"]')), {
        what: 'the unsaved mark',
        expected: 'gone',
      });
    },
  },
  {
    name: 'a data folder that takes no writes is told once, naming the folder',
    async run(sandbox) {
      // Read-only for root too: a file system mounted so. Mounting needs root.
      if (process.getuid?.() !== 0) return;
      const data = path.join(sandbox.home, '.local/share/dev.vornlabs.app.vorn');
      mkdirSync(data, { recursive: true });
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'ro,size=1m', 'tmpfs', data]);
      try {
        const app = await sandbox.launch();
        await app.passOnboarding();
        const text = await waitFor(() => app.text('.storage-warning'), {
          what: 'the stored-data warning',
          expected: 'a warning',
        });
        expectEqual(
          text,
          `Vorn cannot save its data in ${data}: changes made now will be lost when it quits`,
          'the warning',
        );
        await app.capture('storage-warning');
        await app.click('.storage-warning button[aria-label="Dismiss"]');
        await waitFor(async () => !(await app.exists('.storage-warning')), { what: 'the warning', expected: 'gone' });
      } finally {
        execFileSync('umount', ['-l', data]);
      }
    },
  },
];
