import { describe, expect, it } from 'vitest';
import { parseDiff, unquoteName, type DiffRow } from './parseDiff';
// Captured from real git by scripts/make-diff-fixtures.sh.
import conflict from '../../test/fixtures/diff/conflict.diff?raw';
import names from '../../test/fixtures/diff/names.diff?raw';
import showCommit from '../../test/fixtures/diff/show-commit.diff?raw';
import showMerge from '../../test/fixtures/diff/show-merge.diff?raw';
import worktree from '../../test/fixtures/diff/worktree.diff?raw';

const rowsOf = (text: string, path: string) => parseDiff(text).files.find((f) => f.path === path)?.rows;
const numbered = (rows: DiffRow[] = []) =>
  rows.filter((r) => r.kind !== 'hunk').map((r) => [r.kind, r.oldNo ?? null, r.newNo ?? null, r.text]);

describe('parseDiff on a working-tree diff', () => {
  const parsed = parseDiff(worktree);

  it('lists every file in order with its counts, and no commit', () => {
    expect(parsed.commit).toBeUndefined();
    expect(parsed.files.map((f) => [f.path, f.status, f.adds, f.dels])).toEqual([
      ['letters.txt', 'modified', 2, 2],
      ['notes dir/my file.md', 'modified', 1, 0],
      ['query.sql', 'modified', 1, 1],
      ['shifted.txt', 'modified', 3, 1],
      ['single.txt', 'modified', 1, 1],
      ['tail.txt', 'modified', 1, 1],
    ]);
  });

  it('restarts the counters at each hunk header', () => {
    const rows = rowsOf(worktree, 'letters.txt')!;
    expect(rows.filter((r) => r.kind === 'hunk').map((r) => r.text)).toEqual(['@@ -1,5 +1,5 @@', '@@ -9,5 +9,5 @@ h']);
    expect(numbered(rows).slice(6)).toEqual([
      ['ctx', 9, 9, 'i'],
      ['ctx', 10, 10, 'j'],
      ['ctx', 11, 11, 'k'],
      ['del', 12, null, 'l'],
      ['add', null, 12, 'L'],
      ['ctx', 13, 13, 'm'],
    ]);
  });

  it('numbers each side from its own start when an insertion above shifts the new side', () => {
    const rows = rowsOf(worktree, 'shifted.txt')!;
    expect(rows.filter((r) => r.kind === 'hunk').map((r) => r.text)).toEqual(['@@ -1,3 +1,5 @@', '@@ -12,7 +14,7 @@']);
    expect(numbered(rows).slice(5)).toEqual([
      ['ctx', 12, 14, '12'],
      ['ctx', 13, 15, '13'],
      ['ctx', 14, 16, '14'],
      ['del', 15, null, '15'],
      ['add', null, 17, 'fifteen'],
      ['ctx', 16, 18, '16'],
      ['ctx', 17, 19, '17'],
      ['ctx', 18, 20, '18'],
    ]);
  });

  it('reads one-line ranges without counts', () => {
    expect(numbered(rowsOf(worktree, 'single.txt'))).toEqual([
      ['del', 1, null, 'one'],
      ['add', null, 1, 'uno'],
    ]);
    expect(numbered(rowsOf(worktree, 'notes dir/my file.md'))).toEqual([
      ['ctx', 1, 1, 'first'],
      ['add', null, 2, 'second'],
    ]);
  });

  it('keeps "-- " and "++ " lines inside a hunk as rows', () => {
    expect(numbered(rowsOf(worktree, 'query.sql'))).toEqual([
      ['del', 1, null, '-- schema'],
      ['ctx', 2, 1, 'select 1;'],
      ['ctx', 3, 2, '++ counter'],
      ['add', null, 3, '++ added'],
      ['ctx', 4, 4, 'select 2;'],
    ]);
  });

  it('ignores the missing-newline marker and leaves no empty row at the end', () => {
    expect(numbered(rowsOf(worktree, 'tail.txt'))).toEqual([
      ['ctx', 1, 1, 'alpha'],
      ['ctx', 2, 2, 'beta'],
      ['del', 3, null, 'gamma'],
      ['add', null, 3, 'gamma'],
    ]);
  });
});

describe('parseDiff on git show', () => {
  it('reads the commit header, keeping inner blank lines of the message', () => {
    expect(parseDiff(showCommit).commit).toEqual({
      sha: expect.stringMatching(/^[0-9a-f]{40}$/),
      author: 'Ada Lovelace <ada@example.com>',
      date: 'Tue Mar 5 10:00:00 2024 +0000',
      message: 'Add, delete, rename and a binary\n\nThe rename keeps its content.\n\nSecond paragraph.',
    });
  });

  it('tells added, binary, renamed and deleted files apart', () => {
    const files = parseDiff(showCommit).files;
    expect(files.map((f) => [f.path, f.oldPath ?? null, f.status, f.adds, f.dels])).toEqual([
      ['added.txt', null, 'added', 2, 0],
      ['logo.png', null, 'binary', 0, 0],
      ['moved.ts', 'src.ts', 'renamed', 1, 1],
      ['old.txt', null, 'deleted', 0, 2],
    ]);
    expect(files[1].rows).toEqual([]);
    expect(numbered(files[0].rows)).toEqual([
      ['add', null, 1, 'brand new'],
      ['add', null, 2, 'second line'],
    ]);
  });

  it("reads a merge commit's combined diff, numbered in the result and the first parent", () => {
    const parsed = parseDiff(showMerge);
    expect(parsed.commit?.message).toBe("Merge branch 'side'");
    expect(parsed.files.map((f) => [f.path, f.parents, f.adds, f.dels])).toEqual([['code.py', 2, 1, 2]]);
    expect(numbered(parsed.files[0].rows)).toEqual([
      ['ctx', 1, 1, 'def size():'],
      ['ctx', 2, 2, '    x = 1'],
      ['del', 3, null, '    return 3'],
      ['del', null, null, '    return 2'],
      ['add', null, 3, '    return 4'],
    ]);
  });
});

describe('parseDiff on a file in conflict', () => {
  it('shows both sides and the markers as lines of the working file', () => {
    const { files } = parseDiff(conflict);
    expect(files.map((f) => [f.path, f.status, f.parents, f.adds, f.dels])).toEqual([
      ['notes.txt', 'modified', 2, 5, 0],
    ]);
    expect(files[0].rows[0]).toEqual({ kind: 'hunk', text: '@@@ -1,3 -1,3 +1,7 @@@' });
    expect(numbered(files[0].rows)).toEqual([
      ['ctx', 1, 1, 'one'],
      ['add', null, 2, '<<<<<<< HEAD'],
      ['add', null, 3, 'main two'],
      ['add', null, 4, '======='],
      ['add', null, 5, 'side two'],
      ['add', null, 6, '>>>>>>> side'],
      ['ctx', 3, 7, 'three'],
    ]);
  });

  it('takes the parent count from the hunk header', () => {
    const octopus = ['diff --cc f', '@@@@ -1,1 -1,1 -1,1 +1,1 @@@@', '-  a', '+++b', '   c'].join('\n');
    const [file] = parseDiff(octopus).files;
    expect(file!.parents).toBe(3);
    expect(numbered(file!.rows)).toEqual([
      ['del', 1, null, 'a'],
      ['add', null, 1, 'b'],
      ['ctx', 2, 2, 'c'],
    ]);
  });
});

describe('parseDiff on made-up text', () => {
  it('numbers a hunk starting at line 10', () => {
    const text = ['diff --git a/f.ts b/f.ts', '@@ -10,4 +10,5 @@', ' a', '-b', '+c', '+d', ' e'].join('\n');
    expect(numbered(parseDiff(text).files[0].rows)).toEqual([
      ['ctx', 10, 10, 'a'],
      ['del', 11, null, 'b'],
      ['add', null, 11, 'c'],
      ['add', null, 12, 'd'],
      ['ctx', 12, 13, 'e'],
    ]);
  });

  it.each<[string, string, string[]]>([
    ['an error text', 'fatal: bad revision', []],
    ['an empty text', '', []],
    ['a header git did not write', 'diff --git weird\n+x', ['weird']],
    ['a path containing " b/"', 'diff --git a/x b/y b/z', ['y b/z']],
  ])('takes %s', (_, text, paths) => {
    expect(parseDiff(text).files.map((f) => f.path)).toEqual(paths);
  });

  it('keeps a carriage return and trims the message of leading and trailing blank lines', () => {
    const parsed = parseDiff('commit abc \nMerge: 1 2\n\n\n    Title\r\n\n    body\n\n');
    expect(parsed.commit).toEqual({ sha: 'abc', author: '', date: '', message: 'Title\r\n\nbody' });
    expect(parseDiff('diff --git a/f b/f\n@@ -1 +1 @@\n-x\r\n').files[0].rows[1].text).toBe('x\r');
  });
});

describe('parseDiff on names git quotes or that hold " b/"', () => {
  const files = parseDiff(names).files;

  it('takes each path whole and unquoted, and a rename with its real changes', () => {
    expect(files.map((f) => [f.path, f.oldPath ?? null, f.status, f.adds, f.dels])).toEqual([
      ['café.md', null, 'modified', 1, 0],
      ['eol.txt', null, 'modified', 1, 1],
      ['new\nline.txt', null, 'modified', 1, 0],
      ['renamed é.txt', 'rename me.txt', 'renamed', 1, 1],
      ['run.sh', null, 'modified', 0, 0],
      ['x b/y.txt', null, 'modified', 1, 0],
      ['日本/語.txt', null, 'modified', 1, 0],
    ]);
  });

  it('marks the line that lost its final newline, so "-beta +beta" shows a difference', () => {
    const rows = files.find((f) => f.path === 'eol.txt')!.rows.filter((r) => r.kind !== 'hunk');
    expect(rows.map((r) => [r.kind, r.text, r.noEol ?? false])).toEqual([
      ['ctx', 'alpha', false],
      ['del', 'beta', false],
      ['add', 'beta', true],
    ]);
  });

  it('keeps a mode-only change with its two modes', () => {
    const mode = files.find((f) => f.path === 'run.sh')!;
    expect([mode.oldMode, mode.newMode, mode.rows]).toEqual(['100644', '100755', []]);
  });
});

describe('unquoteName', () => {
  it.each([
    ['plain.txt', 'plain.txt'],
    ['"new\\nline.txt"', 'new\nline.txt'],
    ['"caf\\303\\251.md"', 'café.md'],
    ['"\\346\\227\\245/x"', '日/x'],
    ['"tab\\there \\"q\\" back\\\\slash"', 'tab\there "q" back\\slash'],
    ['"', '"'],
  ])('%s', (quoted, name) => expect(unquoteName(quoted)).toBe(name));

  it('reads quoted sides of a diff --git line without ---/+++ lines', () => {
    const text = 'diff --git "a/t\\tb" "b/t\\tb"\nold mode 100644\nnew mode 100755\n';
    expect(parseDiff(text).files.map((f) => f.path)).toEqual(['t\tb']);
  });

  it("takes a deleted file's name from its --- line", () => {
    const text =
      'diff --git a/x b/y b/x b/y\ndeleted file mode 100644\n--- a/x b/y\t\n+++ /dev/null\n@@ -1 +0,0 @@\n-a\n';
    expect(parseDiff(text).files.map((f) => [f.path, f.status])).toEqual([['x b/y', 'deleted']]);
  });
});
