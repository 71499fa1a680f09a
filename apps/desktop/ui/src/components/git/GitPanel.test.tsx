import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { BranchEntry, FileChange, GitStatus, LogEntry } from '../../lib/bridge/types';
import { fakeDesk } from '../../test/fakeDesk';
import conflictDiff from '../../test/fixtures/diff/conflict.diff?raw';
import { scrollBox } from '../../test/scroll';
import { GitPanel } from './GitPanel';

const ROOT = '/repo';
// git_diff's answer to a call with a limit, for a text within it.
const whole = (text: string) => ({ text, held: null });

const change = (path: string, status: string): FileChange => ({
  path,
  status,
  staged: status[0] !== '.' && status !== '??',
  unstaged: status[1] !== '.',
});

const baseStatus: GitStatus = {
  branch: 'main',
  upstream: 'origin/main',
  ahead: 2,
  behind: 0,
  gone: false,
  changes: [
    change('src/both.ts', 'MM'),
    change('src/app.ts', '.M'),
    change('docs/notes.md', 'A.'),
    change('new.txt', '??'),
  ],
};

const entry = (n: number, refs: string[] = []): LogEntry => ({
  sha: `${n}`.repeat(40).slice(0, 40),
  short: `${n}`.repeat(7),
  subject: `Commit ${n}`,
  author: 'Ada',
  timestamp: 0,
  refs,
});

const branch = (name: string, extra: Partial<BranchEntry> = {}): BranchEntry => ({
  name,
  current: false,
  remote: false,
  upstream: null,
  subject: `tip of ${name}`,
  gone: false,
  ...extra,
});

const baseBranches = [
  branch('main', { current: true }),
  branch('feature'),
  branch('team/fix', { remote: true }),
  ...Array.from({ length: 22 }, (_, i) => branch(`origin/b${i}`, { remote: true })),
];

function serve(overrides: { status?: GitStatus; log?: LogEntry[]; branches?: BranchEntry[] } = {}) {
  fakeDesk.respond('git_status', () => overrides.status ?? baseStatus);
  fakeDesk.respond('git_log', () => overrides.log ?? [entry(1, ['main', 'origin/main']), entry(2)]);
  fakeDesk.respond('git_branches', () => overrides.branches ?? baseBranches);
}

async function mount(onRefresh = vi.fn()) {
  const view = render(<GitPanel root={ROOT} onRefresh={onRefresh} />);
  await screen.findByText('main', { selector: '.chip span' });
  return { ...view, onRefresh };
}

const loads = () => fakeDesk.callsOf('git_status').length;
const callsAfterLoad = () => fakeDesk.calls.map((c) => [c.cmd, c.args]);
const section = (title: string) => {
  const header = screen.getByText(title).parentElement!;
  // The header is followed by the list that holds its rows.
  const rows = header.nextElementSibling?.querySelectorAll('[role="button"]') ?? [];
  return [...rows].map((r) => r.textContent);
};

describe('GitPanel loading', () => {
  it('asks for status, log and branches in order and splits the changes by their staged flag', async () => {
    serve();
    await mount();
    expect(callsAfterLoad()).toEqual([
      ['git_status', { path: ROOT }],
      ['git_log', { path: ROOT, limit: 120 }],
      ['git_branches', { path: ROOT }],
    ]);
    expect(section('Staged')).toEqual(['TSsrc/both.tsMM', 'MDdocs/notes.mdA']);
    expect(section('Changes')).toEqual(['TSsrc/app.tsM', '•new.txt??']);
    expect(screen.getByRole('button', { expanded: false })).toHaveTextContent('main↑2 ↓0');
    expect(screen.getByText('2 commits')).toBeInTheDocument();
    expect(screen.getByText('Select a changed file')).toBeInTheDocument();
  });

  it.each<[string, number, number, string, LogEntry[], string]>([
    ['no drift and one commit', 0, 0, 'main', [entry(1)], '1 commit'],
    ['behind only', 0, 3, 'main↑0 ↓3', [], '0 commits'],
  ])('shows the branch chip and count with %s', async (_, ahead, behind, chip, log, count) => {
    serve({ status: { ...baseStatus, ahead, behind }, log });
    await mount();
    expect(screen.getByRole('button', { expanded: false }).textContent).toBe(chip);
    expect(screen.getByText(count)).toBeInTheDocument();
  });

  it('keeps the previous data and shows the first failure when a reload fails', async () => {
    serve();
    await mount();
    fakeDesk.respond('git_log', () => {
      throw 'fatal: your current branch has no commits';
    });
    await userEvent.click(screen.getByTitle('Refresh'));
    expect(await screen.findByRole('alert')).toHaveTextContent('fatal: your current branch has no commits');
    expect(screen.getByText('2 commits')).toBeInTheDocument();
    expect(section('Staged')).toHaveLength(2);
    serve();
    await userEvent.click(screen.getByTitle('Refresh'));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  it('shows "Working tree clean" when the filter matches nothing', async () => {
    serve();
    await mount();
    await userEvent.type(screen.getByPlaceholderText('Filter files…'), 'zzz');
    expect(screen.getByText('Working tree clean')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Commit/ })).toBeDisabled();
  });
});

describe('GitPanel actions', () => {
  it.each<[string, string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, string, string[]]>([
    [
      'a row stage button',
      '',
      (u) => u.click(within(rowOf('src/app.ts')).getByTitle('Stage')),
      'git_stage',
      ['src/app.ts'],
    ],
    [
      'a row unstage button',
      '',
      (u) => u.click(within(rowOf('src/both.ts')).getByTitle('Unstage')),
      'git_unstage',
      ['src/both.ts'],
    ],
    ['Stage all', '', (u) => u.click(screen.getByText('Stage all')), 'git_stage', ['src/app.ts', 'new.txt']],
    [
      'Unstage all',
      '',
      (u) => u.click(screen.getByText('Unstage all')),
      'git_unstage',
      ['src/both.ts', 'docs/notes.md'],
    ],
    ['Stage all under a filter', 'SRC', (u) => u.click(screen.getByText('Stage all')), 'git_stage', ['src/app.ts']],
    [
      'Unstage all under a filter',
      'docs',
      (u) => u.click(screen.getByText('Unstage all')),
      'git_unstage',
      ['docs/notes.md'],
    ],
  ])('%s sends its paths and reloads', async (_, filter, press, cmd, files) => {
    serve();
    const { onRefresh } = await mount();
    const user = userEvent.setup();
    if (filter) await user.type(screen.getByPlaceholderText('Filter files…'), filter);
    await press(user);
    await waitFor(() => expect(loads()).toBe(2));
    expect(fakeDesk.callsOf(cmd).map((c) => c.args)).toEqual([{ path: ROOT, files }]);
    expect(onRefresh).toHaveBeenCalledTimes(1);
    expect(fakeDesk.callsOf('git_diff')).toEqual([]);
  });

  it('shows a failing action in the banner without reloading, and the next action clears it', async () => {
    serve();
    const { onRefresh } = await mount();
    fakeDesk.respond('git_stage', () => {
      throw "fatal: pathspec 'src/app.ts' did not match any files";
    });
    await userEvent.click(screen.getByText('Stage all'));
    expect(await screen.findByRole('alert')).toHaveTextContent("fatal: pathspec 'src/app.ts' did not match any files");
    expect(loads()).toBe(1);
    expect(onRefresh).not.toHaveBeenCalled();
    fakeDesk.respond('git_stage', () => null);
    await userEvent.click(screen.getByText('Stage all'));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  it('shows no banner for a failure with an empty text', async () => {
    serve();
    await mount();
    fakeDesk.respond('git_unstage', () => {
      throw '';
    });
    await userEvent.click(screen.getByText('Unstage all'));
    await waitFor(() => expect(fakeDesk.callsOf('git_unstage')).toHaveLength(1));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps stage buttons working while an action runs, but not the commit button', async () => {
    serve();
    await mount();
    let finish = (_: null) => {};
    fakeDesk.respond('git_unstage', () => new Promise<null>((resolve) => (finish = resolve)));
    await userEvent.type(screen.getByPlaceholderText('Commit message…'), 'Ship it');
    await userEvent.click(screen.getByText('Unstage all'));
    expect(screen.getByRole('button', { name: /Commit/ })).toBeDisabled();
    await userEvent.click(within(rowOf('src/app.ts')).getByTitle('Stage'));
    expect(fakeDesk.callsOf('git_stage')).toHaveLength(1);
    await act(async () => finish(null));
    await waitFor(() => expect(screen.getByRole('button', { name: /Commit/ })).toBeEnabled());
  });
});

describe('GitPanel commit box', () => {
  it.each<[string, string, string]>([
    ['Control+Enter', 'Ship it', '{Control>}{Enter}{/Control}'],
    ['Command+Enter', '  Ship it\n', '{Meta>}{Enter}{/Meta}'],
  ])('commits the message as typed with %s, empties the box and reloads', async (_, message, keys) => {
    serve();
    await mount();
    const box = screen.getByPlaceholderText('Commit message…');
    await userEvent.type(box, message.replace(/\n/g, '{Shift>}{Enter}{/Shift}'));
    await userEvent.type(box, keys);
    await waitFor(() => expect(loads()).toBe(2));
    expect(fakeDesk.callsOf('git_commit').map((c) => c.args)).toEqual([{ path: ROOT, message }]);
    expect(box).toHaveValue('');
  });

  it.each<[string, GitStatus, string, string]>([
    ['a blank message', baseStatus, '   ', ' Commit 2 files'],
    ['no staged file', { ...baseStatus, changes: [change('a.ts', '.M')] }, 'Ship it', ' Commit '],
  ])('does nothing with %s', async (_, status, message, label) => {
    serve({ status });
    render(<GitPanel root={ROOT} />);
    await screen.findByText('main', { selector: '.chip span' });
    const box = screen.getByPlaceholderText('Commit message…');
    await userEvent.type(box, `${message}{Control>}{Enter}{/Control}`);
    const button = screen.getByRole('button', { name: /Commit/ });
    expect(button).toBeDisabled();
    expect(button.textContent).toBe(label);
    expect(fakeDesk.callsOf('git_commit')).toEqual([]);
  });

  it('counts one staged file in the singular and lights the button once ready', async () => {
    serve({ status: { ...baseStatus, changes: [change('a.ts', 'M.')] } });
    render(<GitPanel root={ROOT} />);
    const button = await screen.findByRole('button', { name: 'Commit 1 file' });
    expect(button).toHaveStyle({ background: 'var(--panel-3)' });
    await userEvent.type(screen.getByPlaceholderText('Commit message…'), 'x');
    expect(button).toHaveStyle({ background: 'var(--live)', color: '#06281c' });
  });
});

describe('GitPanel branches', () => {
  it('checks out another local branch, ignores the current one and lists remotes without actions', async () => {
    serve();
    await mount();
    await userEvent.click(screen.getByRole('button', { expanded: false }));
    const local = screen.getByText('Local').nextElementSibling!;
    expect([...local.children].map((c) => c.textContent)).toEqual(['main', 'feature']);
    expect(within(local as HTMLElement).getByText('feature')).toHaveAttribute('title', 'tip of feature');
    const remote = screen.getByText('Remote').nextElementSibling!;
    expect(remote.children).toHaveLength(20);
    expect(remote.children[0]).toHaveTextContent('team/fix');
    await userEvent.click(within(local as HTMLElement).getByText('main'));
    await userEvent.click(remote.children[0]);
    expect(fakeDesk.callsOf('git_checkout')).toEqual([]);
    await userEvent.click(within(local as HTMLElement).getByText('feature'));
    await waitFor(() => expect(loads()).toBe(2));
    expect(fakeDesk.callsOf('git_checkout').map((c) => c.args)).toEqual([{ path: ROOT, branch: 'feature' }]);
  });

  it("shows git's message when a checkout fails", async () => {
    serve();
    await mount();
    const refusal =
      'error: Your local changes to the following files would be overwritten by checkout:\n\tsrc/app.ts\nAborting';
    fakeDesk.respond('git_checkout', () => {
      throw refusal;
    });
    await userEvent.click(screen.getByRole('button', { expanded: false }));
    await userEvent.click(screen.getByText('feature'));
    expect((await screen.findByRole('alert')).textContent).toBe(refusal);
  });
});

describe('GitPanel diff pane', () => {
  const diffOf = (file: string) => `diff --git a/${file} b/${file}\n@@ -1 +1 @@\n-old\n+new\n`;
  const limit = 1 << 20;

  it('loads the selected file from its own list, and only when the selection changes', async () => {
    serve();
    await mount();
    fakeDesk.respond('git_diff', (args) => whole(diffOf((args as { file: string }).file)));
    await userEvent.click(rowOf('src/both.ts'));
    expect(await screen.findByText('1 file changed')).toBeInTheDocument();
    expect(rowOf('src/both.ts')).toHaveClass('sel');
    await userEvent.click(screen.getByTitle('Refresh'));
    await waitFor(() => expect(loads()).toBe(2));
    await userEvent.click(rowOf('src/app.ts'));
    await waitFor(() => expect(fakeDesk.callsOf('git_diff')).toHaveLength(2));
    expect(fakeDesk.callsOf('git_diff').map((c) => c.args)).toEqual([
      { path: ROOT, file: 'src/both.ts', staged: true, limit },
      { path: ROOT, file: 'src/app.ts', staged: false, limit },
    ]);
  });

  it('fetches a large diff as its header and counts, and the whole only on "Show anyway"', async () => {
    serve();
    await mount();
    const header = 'diff --git a/src/app.ts b/src/app.ts\nindex 1..2 100644\n--- a/src/app.ts\n+++ b/src/app.ts\n';
    const rows = Array.from({ length: 30_000 }, (_, i) => `+line ${i + 1}\n`).join('');
    fakeDesk.respond('git_diff', (args) =>
      'limit' in (args as object)
        ? { text: header, held: [{ adds: 30_000, dels: 2, rows: 30_003 }] }
        : `${header}@@ -1,2 +1,30000 @@\n-a\n-b\n${rows}`,
    );
    await userEvent.click(rowOf('src/app.ts'));
    expect(await screen.findByText('Large diff — 30,003 rows not shown.')).toBeInTheDocument();
    expect(screen.getByText('1 file changed').parentElement!.textContent).toBe('1 file changed+30000\u22122 Wrap');
    expect(document.querySelector('[data-kind]')).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Show anyway' }));
    await waitFor(() => expect(document.querySelector('[data-kind]')).not.toBeNull());
    expect(screen.queryByText(/rows not shown/)).toBeNull();
    expect(fakeDesk.callsOf('git_diff').map((c) => c.args)).toEqual([
      { path: ROOT, file: 'src/app.ts', staged: false, limit },
      { path: ROOT, file: 'src/app.ts', staged: false },
    ]);
  });

  it('shows the empty answer for an untracked file as no diff', async () => {
    serve();
    await mount();
    fakeDesk.respond('git_diff', () => whole(''));
    await userEvent.click(rowOf('new.txt'));
    await waitFor(() => expect(fakeDesk.callsOf('git_diff')).toHaveLength(1));
    expect(screen.getByText('Select a file or commit to see its diff.')).toBeInTheDocument();
  });

  it('shows a commit in Graph mode, keeps Wrap across selections and the selection across modes', async () => {
    serve();
    await mount();
    fakeDesk.respond('git_diff', () => whole(diffOf('src/app.ts')));
    fakeDesk.respond('git_show', (args) => {
      const { sha } = args as { sha: string };
      if (sha.startsWith('2')) throw `fatal: bad object ${sha}`;
      return `commit ${sha}\nAuthor: Ada\nDate:   now\n\n    Commit 1\n\n${diffOf('a.ts')}${diffOf('b.ts')}`;
    });
    await userEvent.click(rowOf('src/app.ts'));
    await userEvent.click(await screen.findByTitle('Toggle line wrapping'));
    await userEvent.click(screen.getByRole('button', { name: 'Graph' }));
    expect(screen.getByText('1 file changed')).toBeInTheDocument();
    const first = screen.getByText('Commit 1', { selector: 'button span' }).closest('button')!;
    expect(first).toHaveTextContent('1111111main');
    await userEvent.click(first);
    expect(await screen.findByText('2 files changed')).toBeInTheDocument();
    expect(first).toHaveClass('sel');
    expect(fakeDesk.callsOf('git_show').map((c) => c.args)).toEqual([{ path: ROOT, sha: entry(1).sha }]);
    expect(screen.getByTitle('Toggle line wrapping')).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(screen.getByText('Commit 2', { selector: 'button span' }));
    expect(await screen.findByText('No textual changes in this commit.')).toBeInTheDocument();
  });
});

function rowOf(path: string): HTMLElement {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const rows = screen.getAllByText(name, { selector: 'span' }).map((s) => s.closest<HTMLElement>('[role="button"]'));
  return rows.find((r) => r !== null && r.textContent!.includes(path))!;
}

describe('GitPanel with many changes', () => {
  // 5,000 unstaged files after one staged file; rows are 34 px until measured.
  const many = [change('staged.ts', 'M.'), ...Array.from({ length: 5000 }, (_, i) => change(`f${i}.ts`, '.M'))];

  it('draws the rows in view after scrolling; a scrolled row selects and stages its own path', async () => {
    serve({ status: { ...baseStatus, changes: many } });
    fakeDesk.respond('git_diff', () => whole(''));
    await mount();
    expect(screen.getByText('5000')).toBeInTheDocument();
    expect(screen.queryByText('f4000.ts')).toBeNull();

    const box = screen.getByText('Changes').closest('[style*="overflow-y"]')!;
    // The Changes list starts below the staged header, row and its own header: about 4 rows down.
    scrollBox(box, 34 * 4000);
    const target = (await screen.findByText('f4000.ts')).closest<HTMLElement>('[role="button"]')!;
    expect(screen.queryByText('f0.ts')).toBeNull();
    await userEvent.click(target);
    expect(target).toHaveClass('sel');
    expect(fakeDesk.callsOf('git_diff').at(-1)?.args).toEqual({
      path: ROOT,
      file: 'f4000.ts',
      staged: false,
      limit: 1 << 20,
    });

    await userEvent.click(within(target).getByTitle('Stage'));
    await waitFor(() =>
      expect(fakeDesk.callsOf('git_stage').map((c) => c.args)).toEqual([{ path: ROOT, files: ['f4000.ts'] }]),
    );
  });

  it('"Stage all" stages every change, not only those drawn', async () => {
    serve({ status: { ...baseStatus, changes: many } });
    await mount();
    await userEvent.click(screen.getByRole('button', { name: 'Stage all' }));
    await waitFor(() => expect(fakeDesk.callsOf('git_stage')).toHaveLength(1));
    const { files: paths } = fakeDesk.callsOf('git_stage')[0]!.args as { files: string[] };
    expect(paths).toHaveLength(5000);
    expect(paths.at(-1)).toBe('f4999.ts');
  });
});

describe('GitPanel and a git call that does not end', () => {
  it('says so after a few seconds and stops it on request, then shows its answer', async () => {
    serve();
    await mount();
    let fail = (_: string) => {};
    fakeDesk.respond('git_commit', () => new Promise<string>((_, reject) => (fail = reject)));
    fakeDesk.respond('git_stop', () => true);
    await userEvent.type(screen.getByPlaceholderText('Commit message…'), 'Ship it');
    await userEvent.click(screen.getByRole('button', { name: /Commit/ }));

    // Shown once the call has run for a while; the bound only catches a panel that never says it.
    const note = await screen.findByText('git is still running…', undefined, { timeout: 30_000 });
    await userEvent.click(within(note.parentElement!).getByRole('button', { name: 'Stop' }));
    expect(fakeDesk.callsOf('git_stop').map((c) => c.args)).toEqual([{ path: ROOT }]);
    await act(async () => fail('git was stopped before it finished'));
    expect(await screen.findByRole('alert')).toHaveTextContent('git was stopped before it finished');
    expect(screen.queryByText('git is still running…')).toBeNull();
  }, 60_000);
});

describe('GitPanel marks', () => {
  it('shows a file in conflict with its markers and a note', async () => {
    // Listed unstaged, as git_status lists unmerged paths: staging one marks it resolved.
    const unmerged = { ...change('notes.txt', 'UU'), staged: false, unstaged: true };
    serve({ status: { ...baseStatus, changes: [unmerged] } });
    fakeDesk.respond('git_diff', () => whole(conflictDiff));
    await mount();
    await userEvent.click(rowOf('notes.txt'));
    expect(fakeDesk.callsOf('git_diff').at(-1)?.args).toMatchObject({ file: 'notes.txt', staged: false });
    expect(await screen.findByRole('note')).toHaveTextContent(/in conflict/);
    expect(screen.getByText('<<<<<<< HEAD')).toBeInTheDocument();
    expect(screen.getByText('1 file changed')).toBeInTheDocument();
  });

  it('marks an upstream that is gone, on the branch chip and in the branch list', async () => {
    serve({
      status: { ...baseStatus, gone: true },
      branches: [branch('main', { current: true, upstream: 'origin/main', gone: true }), branch('feature')],
    });
    await mount();
    const chip = screen.getByRole('button', { expanded: false });
    expect(within(chip).getByText('upstream gone')).toHaveAttribute('title', 'origin/main no longer exists');
    await userEvent.click(chip);
    expect(screen.getAllByText('gone').map((g) => g.closest('button')?.textContent)).toEqual(['maingone']);
  });
});
