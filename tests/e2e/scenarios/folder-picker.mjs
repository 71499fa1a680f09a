// The desktop's folder picker for real: pick_folder from the page answers the folder chosen in the dialog
// or null on Escape, pickers pending together answer on their own while other commands go on, and
// "Add project" on the projects page ends with the picked folder listed.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { grabScreen } from '../lib/x11.mjs';
import {
  startPick,
  pickOutcome,
  waitForPickOutcome,
  waitForPicker,
  visibleWindows,
  chooseFolder,
  cancelPicker,
  movePicker,
  pickThroughDialog,
} from '../lib/picker.mjs';

function folderIn(sandbox, ...parts) {
  const dir = path.join(sandbox.home, ...parts);
  mkdirSync(dir, { recursive: true });
  return dir;
}

// Opens a picker from the page and waits for its window.
async function openPicker(app, key) {
  const known = visibleWindows(app);
  await startPick(app, key);
  return waitForPicker(app, known);
}

// The rows of the projects page as the user reads them.
function projectRows(app) {
  return app.execute(() =>
    [...document.querySelectorAll('.prow')].map((row) => ({
      name: row.children[1].children[0].textContent,
      path: row.children[1].children[1].textContent,
      branch: row.children[2].textContent,
      kind: row.children[3].textContent,
    })),
  );
}

function waitForRows(app, count) {
  return waitFor(() => projectRows(app), {
    accept: (rows) => rows.length === count,
    what: `the projects page lists ${count} project(s)`,
    expected: `${count} rows`,
  });
}

const ADD_BUTTON = '.page-inner button.btn.primary';

// GTK and GLib warnings the program wrote (the driver passes its standard error on): a dialog shown off
// the main thread, or fed events before it is realised, says so here.
function gtkComplaints(app) {
  return app.driver.record.stderr
    .split('\n')
    .filter((line) => /(Gtk|Gdk|GLib|GLib-GObject)-(WARNING|CRITICAL)/.test(line));
}

export const tests = [
  {
    name: 'pick_folder answers the folder chosen in the picker, and null when Escape closes it',
    async run(sandbox) {
      // siblings sharing a prefix with the target, as the location entry's completion would offer
      const cases = [
        [
          'a folder among siblings',
          folderIn(sandbox, 'work', 'shop'),
          { ok: true, value: path.join(sandbox.home, 'work', 'shop') },
        ],
        [
          'a name with spaces and non-ASCII letters',
          folderIn(sandbox, 'work', 'Späte Ideen 2'),
          { ok: true, value: path.join(sandbox.home, 'work', 'Späte Ideen 2') },
        ],
        ['Escape', null, { ok: true, value: null }],
      ];
      folderIn(sandbox, 'work', 'shopfront');
      folderIn(sandbox, 'work', 'Späte Ideen');
      const app = await sandbox.launch();
      for (const [what, folder, expected] of cases) {
        const windowId = await openPicker(app, what);
        if (folder === null) await cancelPicker(app, windowId);
        else await chooseFolder(app, windowId, folder);
        expectEqual(await waitForPickOutcome(app, what), expected, `pick_folder after ${what}`);
      }
      expectEqual(visibleWindows(app).length, 1, 'top-level windows left: the main window');
      expectEqual(gtkComplaints(app), [], 'GTK warnings while the pickers ran');
    },
  },
  {
    name: 'two pickers pending at once answer each on its own, and commands go on meanwhile',
    async run(sandbox) {
      const shop = folderIn(sandbox, 'work', 'shop');
      const app = await sandbox.launch();
      const first = await openPicker(app, 'first');
      const second = await openPicker(app, 'second');
      expectTrue(first !== second, 'two picker windows', 'distinct window ids', [first, second]);
      // side by side, so that each can be clicked (both open at the screen's corner)
      movePicker(app, second, 820, 0);
      mkdirSync(sandbox.outputDir, { recursive: true });
      await grabScreen(sandbox.display, path.join(sandbox.outputDir, 'two-pickers.png'));

      // neither wait holds the main thread
      expectEqual(
        await app.invoke('inspect_project', { path: shop }),
        { name: 'shop', path: shop, is_git: false, branch: null },
        'inspect_project while two pickers are open',
      );
      expectEqual([await pickOutcome(app, 'first'), await pickOutcome(app, 'second')], [null, null], 'both pending');

      await chooseFolder(app, second, shop);
      expectEqual(
        await waitForPickOutcome(app, 'second'),
        { ok: true, value: shop },
        'the second picker answers its folder',
      );
      expectEqual(await pickOutcome(app, 'first'), null, 'the first is still pending');

      await cancelPicker(app, first);
      expectEqual(await waitForPickOutcome(app, 'first'), { ok: true, value: null }, 'the first picker answers null');
      expectEqual(await pickOutcome(app, 'second'), { ok: true, value: shop }, 'the second answer stays as it was');
    },
  },
  {
    name: 'Add project goes through the picker: a cancel changes nothing, a git repository and a folder are listed',
    async run(sandbox) {
      const repo = folderIn(sandbox, 'code', 'shop');
      execFileSync('git', ['init', '-q', '-b', 'trunk', repo]);
      const notes = folderIn(sandbox, 'notes');
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.open('/projects');
      await app.waitForSelector(ADD_BUTTON);

      const addThrough = (folder) => pickThroughDialog(app, () => app.click(ADD_BUTTON), folder);

      // cancelled: no project, no error, the button back to its label
      const known = visibleWindows(app);
      await app.click(ADD_BUTTON);
      const windowId = await waitForPicker(app, known);
      expectEqual(
        await app.execute(
          (s) => ({
            label: document.querySelector(s).textContent.trim(),
            disabled: document.querySelector(s).disabled,
          }),
          ADD_BUTTON,
        ),
        { label: 'Opening…', disabled: true },
        'the add button while the picker is open',
      );
      await cancelPicker(app, windowId);
      await waitFor(() => app.text(ADD_BUTTON), {
        accept: (t) => t?.trim() === 'Add project',
        what: 'the add button after a cancel',
        expected: 'Add project',
      });
      expectEqual(await projectRows(app), [], 'projects after a cancelled picker');
      expectEqual(await app.exists('[role="alert"]'), false, 'an error banner after a cancelled picker');

      await addThrough(repo);
      expectEqual(
        await waitForRows(app, 1),
        [{ name: 'shop', path: repo, branch: 'trunk', kind: 'git' }],
        'the projects page after adding the repository',
      );
      await addThrough(notes);
      const rows = await waitForRows(app, 2);
      expectEqual(
        rows.find((r) => r.name === 'notes'),
        { name: 'notes', path: notes, branch: '—', kind: 'folder' },
        'the row of the plain folder',
      );
      expectEqual(await app.text('.page-inner .sub'), '2 registered', 'the count under the heading');
      await app.capture('projects-added-through-picker');
    },
  },
];
