import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import type { GitStatus, WorktreeEntry } from '../lib/bridge/types';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords } from '../test/records';

const repo = storedProject('p1', 'app', { path: '/w/app' });
const folder = storedProject('p2', 'notes', { path: '/w/notes', is_git: false, branch: null, addedAt: 2 });
const status: GitStatus = {
  branch: 'feature',
  upstream: 'origin/feature',
  ahead: 2,
  behind: 1,
  gone: false,
  changes: [
    { path: 'src/a.ts', status: 'M.', staged: true, unstaged: false },
    { path: 'new.txt', status: '??', staged: false, unstaged: true },
  ],
};
const mainTree: WorktreeEntry = {
  path: '/w/app',
  branch: 'feature',
  head: 'aaaaaaaaaaaa',
  is_main: true,
  prunable: false,
};

function serveGit(s: GitStatus = status, worktrees: WorktreeEntry[] = [mainTree]) {
  fakeDesk.respond('git_status', () => s);
  fakeDesk.respond('git_worktrees', () => worktrees);
}

async function openPage(id = 'p1') {
  const stores = await freshStores(storedRecords({ projects: [repo, folder] }));
  const { ProjectPage } = await import('./ProjectPage');
  const router = createMemoryRouter(
    [
      { path: '/project/:id', element: <ProjectPage /> },
      { path: '/projects', element: <div>projects page</div> },
    ],
    { initialEntries: [`/project/${id}`] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const rail = () => within(screen.getByRole('complementary'));
const figure = (label: string) => screen.getByTestId(`figure-${label}`).textContent;
const tabNames = () => screen.getAllByRole('tab').map((t) => t.textContent);

describe('ProjectPage rail and overview', () => {
  it('shows the live branch, changes and figures of a repository', async () => {
    serveGit();
    await openPage();
    expect(await rail().findByText('feature')).toBeInTheDocument();
    expect(rail().getByText('↑2 ↓1')).toBeInTheDocument();
    expect(rail().getByText('M')).toBeInTheDocument();
    expect(rail().getByText('??')).toBeInTheDocument();
    expect(rail().queryByText('Worktrees')).toBeNull();
    expect(figure('Changed files')).toBe('2');
    expect(figure('Worktrees')).toBe('1');
    expect(figure('Ahead / behind')).toBe('2/1');
    expect(tabNames()).toEqual(['Overview', 'Git', 'Files', 'Skills', 'Rules']);
    expect(screen.getByPlaceholderText('What should an agent do in app?')).toBeInTheDocument();
  });

  it('names worktrees by branch, short head, or detached, and marks one whose folder is gone', async () => {
    serveGit({ ...status, changes: [] }, [
      mainTree,
      { path: '/w/wt1', branch: null, head: '0123456789abcdef', is_main: false, prunable: false },
      { path: '/w/wt2', branch: null, head: null, is_main: false, prunable: true },
    ]);
    await openPage();
    expect(await rail().findByText('01234567')).toBeInTheDocument();
    expect(rail().getByText('detached').parentElement).toHaveTextContent('detachedfolder missing');
    expect(rail().getAllByText('folder missing')).toHaveLength(1);
    expect(rail().getByText('Working tree clean')).toBeInTheDocument();
    expect(figure('Worktrees')).toBe('3');
  });

  it('loads nothing for a plain folder and offers no git', async () => {
    await openPage('p2');
    expect(screen.getByText('Not a git repository — files only.')).toBeInTheDocument();
    expect(tabNames()).toEqual(['Overview', 'Files', 'Skills', 'Rules']);
    expect(screen.queryByTitle('Refresh')).toBeNull();
    expect([figure('Changed files'), figure('Worktrees'), figure('Ahead / behind')]).toEqual(['0', '0', '—']);
    expect(fakeDesk.calls.filter((c) => c.cmd.startsWith('git_'))).toHaveLength(0);
  });

  it('shows a git failure above the content and keeps the last good status', async () => {
    serveGit();
    const { user } = await openPage();
    await rail().findByText('feature');
    fakeDesk.respond('git_worktrees', () => {
      throw 'git not runnable: No such file or directory (os error 2)';
    });
    await user.click(screen.getByTitle('Refresh'));
    expect(await screen.findByRole('alert')).toHaveTextContent('git not runnable: No such file or directory');
    expect(rail().getByText('feature')).toBeInTheDocument();
    expect(fakeDesk.callsOf('git_status')).toHaveLength(2);
  });

  it("says when the folder no longer exists, in place of git's failure, and removes the project", async () => {
    fakeDesk.respond('git_status', () => {
      throw 'The folder /w/app no longer exists';
    });
    fakeDesk.respond('missing_folders', (args) => (args as { paths: string[] }).paths);
    const { user, router, getProjects } = await openPage();
    const note = await screen.findByText('The folder /w/app no longer exists');
    await waitFor(() => expect(screen.getAllByRole('alert')).toHaveLength(1));
    await user.click(within(note.parentElement!).getByRole('button', { name: 'Remove' }));
    expect(getProjects().map((p) => p.id)).toEqual(['p2']);
    expect(router.state.location.pathname).toBe('/projects');
  });

  it('says when no project has the id', async () => {
    await openPage('gone');
    expect(screen.getByText(/Project not found\./)).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Back to projects' })).toHaveAttribute('href', '/projects');
  });
});

describe('ProjectPage files', () => {
  function serveFiles() {
    fakeDesk.respond('list_dir', () => [
      { name: 'main.rs', path: 'main.rs', is_dir: false, size: 10 },
      { name: 'blob.bin', path: 'blob.bin', is_dir: false, size: 10 },
      { name: 'lib.rs', path: 'lib.rs', is_dir: false, size: 10 },
    ]);
    fakeDesk.respond('read_file', (args) => {
      const rel = (args as { rel: string }).rel;
      if (rel === 'blob.bin') throw 'binary file';
      return { path: rel, text: 'fn main() {}', lines: 1, truncated: false, language: 'rust' };
    });
    fakeDesk.respond('write_file', () => null);
  }

  it('opens, edits and saves a file, then shows a binary one read-only', async () => {
    serveGit();
    serveFiles();
    const { user } = await openPage();
    await user.click(screen.getByRole('tab', { name: 'Files' }));
    expect(screen.getByText('Pick a file from the tree.')).toBeInTheDocument();
    await user.click(await screen.findByText('main.rs'));
    const editor = await screen.findByRole('textbox', { name: 'main.rs' });
    await user.type(editor, '\n// done');
    await user.click(screen.getByRole('button', { name: /Save Ctrl S/ }));
    await waitFor(() => expect(screen.queryByTitle('Unsaved changes')).toBeNull());
    expect(fakeDesk.callsOf('write_file')[0]!.args).toEqual({
      path: '/w/app',
      rel: 'main.rs',
      text: 'fn main() {}\n// done',
    });
    expect(screen.getByText('2 lines')).toBeInTheDocument();

    await user.click(screen.getByText('blob.bin'));
    const error = await screen.findByRole('textbox', { name: 'blob.bin' });
    expect(error).toHaveValue('binary file');
    expect(error).toHaveAttribute('readonly');
    await user.type(error, '{Control>}s{/Control}');
    expect(screen.queryByRole('button', { name: /Save/ })).toBeNull();
    expect(fakeDesk.callsOf('write_file')).toHaveLength(1);
  });

  it.each([
    ['Cancel keeps the file and its edits', 'Cancel', 'main.rs', 'fn main() {} // wip', []],
    ['Discard drops the edits and opens the other file', 'Discard', 'lib.rs', 'fn main() {}', []],
    ['Save writes the edits, then opens the other file', 'Save', 'lib.rs', 'fn main() {}', ['fn main() {} // wip']],
  ])('asks before another file drops unsaved edits: %s', async (_, answer, shown, text, written) => {
    serveGit();
    serveFiles();
    const { user } = await openPage();
    await user.click(screen.getByRole('tab', { name: 'Files' }));
    await user.click(await screen.findByText('main.rs'));
    await user.type(await screen.findByRole('textbox', { name: 'main.rs' }), ' // wip');
    await user.click(screen.getByText('lib.rs'));
    const prompt = await screen.findByRole('alertdialog');
    expect(prompt).toHaveTextContent('Save changes to main.rs?');
    await user.click(within(prompt).getByRole('button', { name: answer }));
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(await screen.findByRole('textbox', { name: shown })).toHaveValue(text);
    expect(fakeDesk.callsOf('write_file').map((c) => (c.args as { text: string }).text)).toEqual(written);
  });

  it('asks before leaving the Files tab with unsaved edits, and not without them', async () => {
    serveGit();
    serveFiles();
    const { user } = await openPage();
    await user.click(screen.getByRole('tab', { name: 'Files' }));
    await user.click(await screen.findByText('main.rs'));
    await user.click(await screen.findByText('lib.rs'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    await user.type(await screen.findByRole('textbox', { name: 'lib.rs' }), '!');
    await user.click(screen.getByRole('tab', { name: 'Overview' }));
    await user.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Discard' }));
    expect(screen.getByRole('tab', { name: 'Overview' })).toHaveAttribute('aria-selected', 'true');
  });

  it('lists rule files in their order and opens the first', async () => {
    serveGit();
    const present: Record<string, string> = { '.cursorrules': 'x'.repeat(1536), 'AGENTS.md': '# agents' };
    fakeDesk.respond('read_file', (args) => {
      const rel = (args as { rel: string }).rel;
      if (!(rel in present)) throw `no such path: ${rel}`;
      return { path: rel, text: present[rel], lines: 1, truncated: false, language: 'text', utf8: true, cut_lines: 0 };
    });
    const { user } = await openPage();
    await user.click(screen.getByRole('tab', { name: 'Rules' }));
    expect(await screen.findByRole('textbox', { name: 'AGENTS.md' })).toHaveValue('# agents');
    const rows = screen
      .getAllByRole('button')
      .filter((b) => b.classList.contains('srow') && b.closest('aside') === null);
    expect(rows.map((r) => r.textContent)).toEqual(['AGENTS.md0.0 KB', '.cursorrules1.5 KB']);
    await user.click(screen.getByRole('button', { name: 'global' }));
    expect(screen.getByText('No instruction files')).toBeInTheDocument();
  });

  it('lists only skill folders holding a readable SKILL.md', async () => {
    serveGit();
    fakeDesk.respond('list_dir', () => [
      { name: 'review', path: '.claude/skills/review', is_dir: true, size: 0 },
      { name: 'empty', path: '.claude/skills/empty', is_dir: true, size: 0 },
      { name: 'notes.md', path: '.claude/skills/notes.md', is_dir: false, size: 3 },
    ]);
    fakeDesk.respond('read_file', (args) => {
      const rel = (args as { rel: string }).rel;
      if (rel !== '.claude/skills/review/SKILL.md') throw `no such path: ${rel}`;
      return { path: rel, text: 'review things', lines: 1, truncated: false, language: 'markdown' };
    });
    const { user } = await openPage();
    await user.click(screen.getByRole('tab', { name: 'Skills' }));
    expect(await screen.findByRole('textbox', { name: '.claude/skills/review/SKILL.md' })).toBeInTheDocument();
    expect(screen.getByText('review')).toBeInTheDocument();
    expect(screen.queryByText('empty')).toBeNull();
    expect(fakeDesk.callsOf('read_file').map((c) => (c.args as { rel: string }).rel)).toEqual([
      '.claude/skills/review/SKILL.md',
      '.claude/skills/empty/SKILL.md',
      '.claude/skills/review/SKILL.md',
    ]);
  });

  it('shows the empty state without a skills folder', async () => {
    fakeDesk.respond('list_dir', () => {
      throw 'no such path: .claude/skills';
    });
    const { user } = await openPage('p2');
    await user.click(screen.getByRole('tab', { name: 'Skills' }));
    expect(await screen.findByText('No skills')).toBeInTheDocument();
    expect(screen.getByText('Add .claude/skills/<name>/SKILL.md')).toBeInTheDocument();
    expect(screen.getByText('Select a file')).toBeInTheDocument();
  });
});
