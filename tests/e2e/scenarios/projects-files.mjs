// A repository added through the folder picker, then its project page: the rail against git's own
// status, a file edited and saved with Ctrl+S, a binary file kept read-only, and the instruction files;
// files with CR LF and mixed line breaks edited, undone, redone and saved; a long file edited a window
// of lines at a time.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { pickThroughDialog } from '../lib/picker.mjs';
import { storedProject, storeRecords } from '../lib/records.mjs';

function git(dir, ...args) {
  return execFileSync('git', args, { cwd: dir, encoding: 'utf8' });
}

const MAIN_TS = 'export const main = () => 1;\n';
const CLAUDE_MD = '# Shop rules\n\nKeep functions small.\n';
const SKILL_MD = '---\nname: review\n---\nRead the diff first.\n';
const BLOB = Buffer.from([0x42, 0x00, 0x43]);

function makeRepo(sandbox) {
  const repo = path.join(sandbox.home, 'work', 'shop');
  mkdirSync(path.join(repo, 'src'), { recursive: true });
  mkdirSync(path.join(repo, '.claude', 'skills', 'review'), { recursive: true });
  writeFileSync(path.join(repo, 'CLAUDE.md'), CLAUDE_MD);
  writeFileSync(path.join(repo, '.claude', 'skills', 'review', 'SKILL.md'), SKILL_MD);
  writeFileSync(path.join(repo, 'src', 'main.ts'), MAIN_TS);
  writeFileSync(path.join(repo, 'blob.bin'), BLOB);
  writeFileSync(path.join(repo, 'README.md'), '# Shop\n');
  git(repo, 'init', '-q');
  git(repo, 'config', 'user.name', 'Ada Tester');
  git(repo, 'config', 'user.email', 'ada@example.com');
  git(repo, 'add', '.');
  git(repo, 'commit', '-q', '-m', 'First commit');
  writeFileSync(path.join(repo, 'README.md'), '# Shop\n\nNow open.\n');
  writeFileSync(path.join(repo, 'notes.txt'), 'to do\n');
  return repo;
}

// git's own changes as the rail shows them: the status code without its dots, then the path.
function gitChanges(repo) {
  return git(repo, 'status', '--porcelain=v2', '--untracked-files=all')
    .split('\n')
    .filter(Boolean)
    .map((line) =>
      line.startsWith('? ')
        ? `?? ${line.slice(2)}`
        : `${line.split(' ')[1].replaceAll('.', '')} ${line.split(' ').slice(8).join(' ')}`,
    )
    .sort();
}

// The rail's branch line and its change rows ("code path"), sorted as gitChanges sorts.
function railView(app) {
  return app.execute(() => {
    const rail = document.querySelector('aside.rail');
    const branch = [...rail.querySelectorAll('.label')].find((l) => l.textContent === 'Branch')?.nextElementSibling;
    const changes = [...rail.querySelectorAll('button.srow')].map((row) => {
      const [code, file] = row.querySelectorAll('span.mono');
      return `${code.textContent} ${file.textContent.replaceAll('\u200e', '')}`;
    });
    return { branch: branch?.textContent.trim() ?? null, changes: changes.sort() };
  });
}

// The editor beside the tree or the instruction list: its text, whether it may be typed into, the
// unsaved mark, and the header's words (line count, "editable", Save).
function editorView(app, file) {
  return app.execute((label) => {
    const area = document.querySelector(`textarea[aria-label="${label}"]`);
    if (!area) return null;
    // text area < colouring box < body row < editor, whose first row is the header
    const head = area.parentElement.parentElement.parentElement.firstElementChild;
    return {
      text: area.value,
      readOnly: area.readOnly,
      unsaved: document.querySelector('[title="Unsaved changes"]') !== null,
      head: head.textContent,
    };
  }, file);
}

// The names listed by the Rules or Skills tab.
const listedInstructions = (app) =>
  app.execute(() =>
    [...document.querySelectorAll('section.pane .srow')].map((row) => row.querySelector('span span').textContent),
  );

async function openTab(app, tab) {
  await app.click(`button.tab=${tab}`);
  await waitFor(() => app.text('button.tab.active'), {
    accept: (t) => t === tab,
    what: `the ${tab} tab`,
    expected: tab,
  });
}

// Puts the caret at `offset` of the editor's text and types `keys`, one key per call.
async function typeAt(app, file, offset, keys) {
  await app.click(`textarea[aria-label="${file}"]`);
  await app.execute(
    (label, at) => document.querySelector(`textarea[aria-label="${label}"]`).setSelectionRange(at, at),
    file,
    offset,
  );
  for (const key of keys) await app.typeKeys(key);
}

// A folder of `files` under ~/work, stored as the one project and its Files tab open.
async function openFilesOf(sandbox, name, files) {
  const folder = path.join(sandbox.home, 'work', name);
  mkdirSync(folder, { recursive: true });
  for (const [file, text] of Object.entries(files)) writeFileSync(path.join(folder, file), text);
  const app = await sandbox.launch();
  await app.passOnboarding();
  const info = await app.invoke('inspect_project', { path: folder });
  await storeRecords(app, { projects: [storedProject(info, 'p1')] });
  await app.open('/project/p1');
  await openTab(app, 'Files');
  return { app, folder };
}

async function openFile(app, file) {
  await app.click(`button.treerow[title="${file}"]`);
  return waitFor(() => editorView(app, file), { what: `${file} opens`, expected: 'its editor' });
}

const CRLF = 'one\r\ntwo\r\nthree\r\n';
// Long enough to be edited a window of lines at a time.
const LONG = Array.from({ length: 3000 }, (_, i) => `line ${i + 1}`).join('\n') + '\n';

// The text area of a long file: the lines it holds, whether it holds only a window of them, the unsaved mark.
const windowView = (app, file) =>
  app.execute((label) => {
    const area = document.querySelector(`textarea[aria-label="${label}"]`);
    if (!area) return null;
    return {
      text: area.value,
      windowed: area.classList.contains('code-window'),
      unsaved: document.querySelector('[title="Unsaved changes"]') !== null,
    };
  }, file);
const MIXED = 'alpha\r\nbeta\ngamma\r\n';

export const tests = [
  {
    name: 'a long file edited a window at a time: Tab, Ctrl+Z and Ctrl+Y act on the whole text, which Ctrl+S saves',
    async run(sandbox) {
      const { app, folder } = await openFilesOf(sandbox, 'long', { 'long.txt': LONG });
      await openFile(app, 'long.txt');
      const opened = await windowView(app, 'long.txt');
      expectTrue(
        opened.windowed && opened.text.startsWith('line 1\n') && !opened.text.includes('line 3000'),
        'long.txt in the editor',
        'a window of its first lines',
        opened,
      );

      await typeAt(app, 'long.txt', 0, ['\uE004']);
      const indented = (e) => e.text.startsWith('  line 1\nline 2\n') && e.unsaved;
      await waitFor(() => windowView(app, 'long.txt'), {
        accept: indented,
        what: 'Tab',
        expected: 'two spaces, unsaved',
      });
      await app.control('z');
      await waitFor(() => windowView(app, 'long.txt'), {
        accept: (e) => e.text.startsWith('line 1\nline 2\n') && !e.unsaved,
        what: 'Ctrl+Z takes the indent back',
        expected: 'the text as read, clean',
      });
      await app.control('y');
      await waitFor(() => windowView(app, 'long.txt'), {
        accept: indented,
        what: 'Ctrl+Y',
        expected: 'the indent again',
      });
      await app.control('s');
      await waitFor(() => readFileSync(path.join(folder, 'long.txt'), 'utf8'), {
        accept: (t) => t !== LONG,
        what: 'Ctrl+S writes long.txt',
        expected: 'a changed file',
      }).then((t) => expectEqual(t, '  ' + LONG, 'long.txt on disk: the whole text, indented at its start'));
    },
  },
  {
    name: 'CR LF and mixed line breaks survive editing and saving; undoing every edit leaves the editor clean',
    async run(sandbox) {
      const { app, folder } = await openFilesOf(sandbox, 'breaks', { 'crlf.txt': CRLF, 'mixed.txt': MIXED });

      const opened = await openFile(app, 'crlf.txt');
      expectEqual([opened.text, opened.unsaved], ['one\ntwo\nthree\n', false], 'crlf.txt as the text area holds it');
      await typeAt(app, 'crlf.txt', 3, 'x');
      await waitFor(() => editorView(app, 'crlf.txt'), {
        accept: (e) => e.text.startsWith('onex\n') && e.unsaved,
        what: 'the typed letter, marked unsaved',
        expected: 'onex… and the unsaved mark',
      });
      await app.control('z');
      const undone = await waitFor(() => editorView(app, 'crlf.txt'), {
        accept: (e) => e.text === 'one\ntwo\nthree\n',
        what: 'Ctrl+Z takes the typing back',
        expected: 'the text as read',
      });
      expectTrue(
        !undone.unsaved && !undone.head.includes('Save'),
        'the editor back at the text as read',
        'clean, no Save',
        undone,
      );
      // Both redo keys put the typing back, and it undoes again.
      for (const redo of [() => app.control('y'), () => app.control('z', { shift: true })]) {
        await redo();
        await waitFor(() => editorView(app, 'crlf.txt'), {
          accept: (e) => e.text === 'onex\ntwo\nthree\n' && e.unsaved,
          what: 'redo puts the typing back',
          expected: 'onex… and the unsaved mark',
        });
        await app.control('z');
        await waitFor(() => editorView(app, 'crlf.txt'), {
          accept: (e) => e.text === 'one\ntwo\nthree\n' && !e.unsaved,
          what: 'Ctrl+Z takes it back again',
          expected: 'the text as read, clean',
        });
      }

      await typeAt(app, 'crlf.txt', 3, ['!', '\uE007', 'n', 'e', 'w']);
      await waitFor(() => editorView(app, 'crlf.txt'), {
        accept: (e) => e.text === 'one!\nnew\ntwo\nthree\n',
        what: 'a new line typed after "one!"',
        expected: 'one!\nnew\ntwo\nthree\n',
      });
      await app.control('s');
      await waitFor(() => readFileSync(path.join(folder, 'crlf.txt'), 'utf8'), {
        accept: (t) => t !== CRLF,
        what: 'Ctrl+S writes crlf.txt',
        expected: 'a changed file',
      }).then((t) =>
        expectEqual(t, 'one!\r\nnew\r\ntwo\r\nthree\r\n', 'crlf.txt on disk keeps CR LF, the new line too'),
      );
      await waitFor(() => editorView(app, 'crlf.txt'), {
        accept: (e) => !e.unsaved,
        what: 'crlf.txt after saving',
        expected: 'clean',
      });

      await openFile(app, 'mixed.txt');
      await typeAt(app, 'mixed.txt', 'alpha\nbeta'.length, 's');
      await waitFor(() => editorView(app, 'mixed.txt'), {
        accept: (e) => e.text === 'alpha\nbetas\ngamma\n' && e.unsaved,
        what: 'the typed letter in mixed.txt',
        expected: 'alpha\nbetas\ngamma\n, unsaved',
      });
      await app.control('s');
      await waitFor(() => readFileSync(path.join(folder, 'mixed.txt'), 'utf8'), {
        accept: (t) => t !== MIXED,
        what: 'Ctrl+S writes mixed.txt',
        expected: 'a changed file',
      }).then((t) => expectEqual(t, 'alpha\r\nbetas\ngamma\r\n', "mixed.txt on disk keeps each line's break"));
      await app.capture('editor-line-breaks');
    },
  },
  {
    name: 'a repository added through the picker: rail, editing and saving, a binary file, rules and skills',
    async run(sandbox) {
      const repo = makeRepo(sandbox);
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.open('/projects');
      await pickThroughDialog(app, () => app.click('button*=Add project'), repo);
      const stored = await waitFor(async () => JSON.parse((await app.localStorage('vorn.projects.v1')) ?? '[]'), {
        accept: (list) => list.length === 1,
        what: 'the picked folder is stored as a project',
        expected: 'one project',
      });
      const branch = git(repo, 'branch', '--show-current').trim();
      expectEqual(
        { name: stored[0].name, path: stored[0].path, is_git: stored[0].is_git, branch: stored[0].branch },
        { name: 'shop', path: repo, is_git: true, branch },
        'the stored project',
      );
      const row = await waitFor(() => app.text('.prow'), {
        what: 'the projects list shows it',
        expected: 'a project row',
      });
      expectTrue(
        row.includes('shop') && row.includes(repo) && row.includes(branch) && row.includes('git'),
        'the project row',
        `shop, ${repo}, ${branch}, git`,
        row,
      );
      expectEqual(await app.text('button.btn.primary'), ' Add project', 'the add button after the picker closed');
      await app.capture('projects');

      await app.click('.prow');
      await app.waitForPath(`/project/${stored[0].id}`);
      const rail = await waitFor(() => railView(app), {
        accept: (r) => r.branch !== null && r.changes.length > 0,
        what: 'the rail loads the git status',
        expected: 'a branch and changes',
      });
      expectEqual(rail, { branch, changes: gitChanges(repo) }, 'the rail against git status');
      expectEqual(rail.changes, ['?? notes.txt', 'M README.md'], 'the change codes in the rail');
      await app.capture('project-overview');
      await openTab(app, 'Git');
      await app.waitForSelector('textarea[placeholder="Commit message…"]');
      await app.capture('project-git');

      await openTab(app, 'Files');
      await app.click('button.treerow[title="src"]');
      await app.click('button.treerow[title="src/main.ts"]');
      const opened = await waitFor(() => editorView(app, 'src/main.ts'), {
        what: 'src/main.ts opens',
        expected: 'its editor',
      });
      expectEqual([opened.text, opened.readOnly, opened.unsaved], [MAIN_TS, false, false], 'src/main.ts as read');
      // Typed at the end, one key per call: the driver drops some keys of a longer sequence.
      await app.click('textarea[aria-label="src/main.ts"]');
      await app.execute(() => {
        const area = document.querySelector('textarea[aria-label="src/main.ts"]');
        area.setSelectionRange(area.value.length, area.value.length);
      });
      const typed = 'const note = 1;';
      for (const key of typed) await app.typeKeys(key);
      const edited = await waitFor(() => editorView(app, 'src/main.ts'), {
        accept: (e) => e.text === MAIN_TS + typed,
        what: 'the typed text in the editor',
        expected: MAIN_TS + typed,
      });
      expectTrue(
        edited.unsaved && edited.head.includes('Save'),
        'an edited file is marked unsaved with a Save button',
        'mark and Save',
        edited,
      );
      expectEqual(readFileSync(path.join(repo, 'src', 'main.ts'), 'utf8'), MAIN_TS, 'the file on disk before saving');
      await app.control('s');
      await waitFor(() => readFileSync(path.join(repo, 'src', 'main.ts'), 'utf8'), {
        accept: (t) => t === MAIN_TS + typed,
        what: 'Ctrl+S writes the file',
        expected: MAIN_TS + typed,
      });
      const saved = await waitFor(() => editorView(app, 'src/main.ts'), {
        accept: (e) => !e.unsaved,
        what: 'the unsaved mark after saving',
        expected: 'gone',
      });
      expectTrue(
        saved.text === MAIN_TS + typed &&
          saved.head.includes('2 lines') &&
          saved.head.includes('editable') &&
          !saved.head.includes('Save'),
        'the editor after saving',
        'the saved text, "2 lines", "editable", no Save',
        saved,
      );
      await app.capture('project-files');

      await app.click('button.treerow[title="blob.bin"]');
      const binary = await waitFor(() => editorView(app, 'blob.bin'), {
        what: 'blob.bin opens',
        expected: 'its editor',
      });
      expectEqual(
        [binary.text, binary.readOnly],
        ['binary file', true],
        'a binary file shows the read error, read-only',
      );
      expectTrue(
        !binary.head.includes('Save') && !binary.head.includes('editable'),
        'a binary file offers no saving',
        'no Save, not editable',
        binary.head,
      );
      // Nothing changes when the keys are ignored, so wait until the page has handled them, then for one
      // command's round trip, which answers after any write the Ctrl+S handler would have sent.
      await app.execute(() => {
        window.__keysSeen = [];
        document.addEventListener(
          'keydown',
          (e) => window.__keysSeen.push(`${e.ctrlKey ? 'Ctrl+' : ''}${e.key}`),
          true,
        );
      });
      await app.click('textarea[aria-label="blob.bin"]');
      await app.typeKeys('x');
      await app.control('s');
      await waitFor(() => app.execute(() => window.__keysSeen), {
        accept: (keys) => keys.includes('x') && keys.includes('Ctrl+s'),
        what: 'the page handles the keys typed into the read-only editor',
        expected: 'x and Ctrl+s',
      });
      await app.invoke('pty_running');
      expectEqual((await editorView(app, 'blob.bin')).text, 'binary file', 'keys in the read-only editor');
      expectEqual(readFileSync(path.join(repo, 'blob.bin')), BLOB, 'blob.bin on disk');

      await openTab(app, 'Rules');
      await waitFor(() => listedInstructions(app), {
        accept: (names) => names.length > 0,
        what: 'the Rules tab lists the rule files',
        expected: '["CLAUDE.md"]',
      }).then((names) => expectEqual(names, ['CLAUDE.md'], 'the rule files'));
      await app.click('section.pane .srow');
      const rules = await waitFor(() => editorView(app, 'CLAUDE.md'), {
        what: 'CLAUDE.md opens',
        expected: 'its editor',
      });
      expectEqual([rules.text, rules.readOnly], [CLAUDE_MD, false], 'CLAUDE.md in the editor');
      await app.capture('project-rules');

      await openTab(app, 'Skills');
      await waitFor(() => listedInstructions(app), {
        accept: (names) => names.length > 0,
        what: 'the Skills tab lists the skills',
        expected: '["review"]',
      }).then((names) => expectEqual(names, ['review'], 'the skills'));
      await app.click('section.pane .srow');
      const skill = await waitFor(() => editorView(app, '.claude/skills/review/SKILL.md'), {
        what: 'the review skill opens',
        expected: 'the editor of .claude/skills/review/SKILL.md',
      });
      expectEqual([skill.text, skill.readOnly], [SKILL_MD, false], 'SKILL.md in the editor');
      await app.capture('project-skills');
    },
  },
];
