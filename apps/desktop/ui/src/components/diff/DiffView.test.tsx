import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { DiffView } from './DiffView';
import { scrollBox } from '../../test/scroll';
import worktree from '../../test/fixtures/diff/worktree.diff?raw';
import showCommit from '../../test/fixtures/diff/show-commit.diff?raw';
import showMerge from '../../test/fixtures/diff/show-merge.diff?raw';
import names from '../../test/fixtures/diff/names.diff?raw';

const cards = () => screen.getAllByRole('button').filter((b) => b.hasAttribute('aria-expanded'));
const card = (path: string) => screen.getByRole('button', { name: new RegExp(path.replace(/[.*]/g, '\\$&')) });
const summary = () => screen.getByText(/changed$/).parentElement!.textContent;

describe('DiffView', () => {
  it('asks for a selection while the text is blank', () => {
    render(<DiffView text={'  \n'} />);
    expect(screen.getByText('Select a file or commit to see its diff.')).toBeInTheDocument();
    expect(screen.queryByText(/changed$/)).toBeNull();
  });

  it.each<[string, string, string]>([
    ['a working-tree diff', worktree, '6 files changed+9−6 Wrap'],
    ['a one-file diff', 'diff --git a/a.ts b/a.ts\n@@ -1 +1,2 @@\n x\n+y\n', '1 file changed+1 Wrap'],
    ['a merge commit, by its combined diff', showMerge, '1 file changed+1−2 Wrap'],
    ['an error text', 'fatal: bad object', '0 files changed Wrap'],
  ])('sums up %s', (_, text, line) => {
    render(<DiffView text={text} />);
    expect(summary()).toBe(line);
    expect(screen.queryByText('No textual changes in this commit.') !== null).toBe(line.startsWith('0 '));
  });

  it('draws each file card with its badge, rename and counts', () => {
    render(<DiffView text={showCommit} />);
    expect(cards().map((c) => c.textContent)).toEqual([
      '•added.txtA+2',
      'IMGlogo.pngB',
      'TSmoved.ts← src.tsR+1−1',
      '•old.txtD−2',
    ]);
    expect(screen.getByText('Binary file — no textual diff.')).toBeInTheDocument();
    expect(within(card('added.txt')).getByText('A')).toHaveStyle({ color: 'var(--live)' });
  });

  it('says what changed where a diff has no rows to show it: a lost final newline, a mode, a rename', () => {
    render(<DiffView text={names} />);
    const eol = card('eol.txt').parentElement!;
    expect(within(eol).getByTitle('No newline at end of file').closest('[data-kind]')).toHaveAttribute(
      'data-kind',
      'add',
    );
    expect(within(card('run.sh').parentElement!).getByText('Mode changed from 100644 to 100755.')).toBeInTheDocument();
    expect(card('renamed é.txt')).toHaveTextContent('renamed é.txt← rename me.txtR+1−1');
    expect(cards().map((c) => c.textContent)).toContain('•x b/y.txtM+1');
  });

  it('shows the commit card with title, body, short hash and author', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<DiffView text={showCommit} />);
    expect(screen.getByText('Add, delete, rename and a binary')).toBeInTheDocument();
    const body = 'The rename keeps its content.\n\nSecond paragraph.';
    expect(screen.getByText(body, { normalizer: (t) => t })).toBeInTheDocument();
    expect(screen.getByText('Ada Lovelace <ada@example.com>')).toBeInTheDocument();
    const sha = /^commit (\w+)/.exec(showCommit)![1];
    expect(screen.getByText(sha.slice(0, 9))).toBeInTheDocument();
    await userEvent.click(screen.getByTitle('Copy SHA'));
    expect(writeText).toHaveBeenCalledWith(sha);
  });

  it('numbers rows, marks their sign and colours their text', () => {
    const { container } = render(
      <DiffView text={'diff --git a/a.ts b/a.ts\n@@ -10,2 +10,2 @@\n const a = 1;\n-let b\n+\n'} />,
    );
    const rows = [...container.querySelectorAll('[data-kind]')].map((r) => [...r.children].map((c) => c.textContent));
    expect(rows).toEqual([
      ['10', '10', '', '', 'const a = 1;'],
      ['11', '', '', '\u2212', 'let b'],
      ['', '11', '', '+', '\u00a0'],
    ]);
    expect(screen.getByText('const')).toHaveStyle({ color: 'var(--sx-kw)' });
  });

  it('keeps a closed card closed while the same file stays at the same place', async () => {
    const first = 'diff --git a/a.ts b/a.ts\n@@ -1 +1 @@\n-x\n+y\n';
    const { rerender } = render(<DiffView text={first} />);
    await userEvent.click(card('a.ts'));
    await userEvent.click(screen.getByTitle('Toggle line wrapping'));
    rerender(<DiffView text={`${first}+z\n`} />);
    expect(card('a.ts')).toHaveAttribute('aria-expanded', 'false');
    expect(screen.getByTitle('Toggle line wrapping')).toHaveAttribute('aria-pressed', 'true');
    rerender(<DiffView text={`diff --git a/b.ts b/b.ts\n${first}`} />);
    expect(card('a.ts')).toHaveAttribute('aria-expanded', 'true');
  });
});

describe('DiffView of a large file', () => {
  const added = (count: number) =>
    `diff --git a/dump.sql b/dump.sql\n@@ -0,0 +1,${count} @@\n` +
    Array.from({ length: count }, (_, i) => `+row ${i + 1}\n`).join('');
  // jsdom lays nothing out: the pane is given a scrolling box, and rows keep their 20 px estimate.
  const renderInPane = (text: string, props: Omit<Parameters<typeof DiffView>[0], 'text'> = {}) =>
    render(
      <div style={{ overflowY: 'auto' }} data-testid="pane">
        <DiffView text={text} {...props} />
      </div>,
    );
  const newNumbers = () => [...document.querySelectorAll('[data-kind]')].map((r) => r.children[1]!.textContent);

  it.each([
    ['20,000 rows', false, added(19_999)],
    ['over 20,000 rows', true, added(20_000)],
    ['over 1 MiB of text', true, added(2).replace('row 1', 'x'.repeat(1 << 20))],
  ])('a file of %s waits behind a note: %s', (_, held, text) => {
    renderInPane(text);
    expect(screen.queryByRole('button', { name: 'Show anyway' }) !== null).toBe(held);
    expect(document.querySelector('[data-kind]') === null).toBe(held);
    expect(card('dump.sql')).toHaveTextContent(/A?\+\d+$/);
  });

  it.each([
    ['a change', 'diff --git a/dump.sql b/dump.sql\nindex 1..2 100644\n', 'Large diff — 7 rows not shown.'],
    ['a rename with changes', 'diff --git a/a b/b\nrename from a\nrename to b\n', 'Large diff — 7 rows not shown.'],
    ['a pure rename', 'diff --git a/a b/b\nrename from a\nrename to b\n', 'Renamed; the content is unchanged.'],
  ])('a file held back unfetched shows its counts and a note: %s', async (_, text, note) => {
    const rows = note.startsWith('Large') ? 7 : 0;
    const onShowHeld = vi.fn();
    renderInPane(text, { held: [{ adds: rows && 4, dels: rows && 2, rows }], onShowHeld });
    expect(screen.getByText(note)).toBeInTheDocument();
    expect(summary()).toBe(rows ? '1 file changed+4\u22122 Wrap' : '1 file changed Wrap');
    if (rows === 0) return;
    await userEvent.click(screen.getByRole('button', { name: 'Show anyway' }));
    expect(onShowHeld).toHaveBeenCalledTimes(1);
    expect(screen.queryByText(note)).toBeNull();
  });

  it('shows a held diff on request, drawing the rows in view as it scrolls', async () => {
    renderInPane(added(50_000));
    expect(screen.getByText('Large diff — 50,001 rows not shown.')).toBeInTheDocument();
    expect(card('dump.sql')).toHaveTextContent('+50000');
    await userEvent.click(screen.getByRole('button', { name: 'Show anyway' }));
    expect(newNumbers().slice(0, 3)).toEqual(['1', '2', '3']);
    expect(newNumbers().length).toBeLessThan(200);

    scrollBox(screen.getByTestId('pane'), 20 * 30_000);
    await waitFor(() => expect(newNumbers()).toContain('30000'));
    expect(newNumbers()).not.toContain('1');
  });
});
