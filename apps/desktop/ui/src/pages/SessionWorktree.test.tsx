import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('../test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('../test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('../test/fakeXterm')).FakeWebglAddon }));

const project = storedProject('p1', 'app');
const TREE = '/data/worktrees/app-1a2b3c4d/session/keen-otter-1';
const isolated = storedSession('s1', { goal: 'go', worktree: true, branch: 'session/keen-otter-1' });

function ProjectStub() {
  const state = useLocation().state as { note?: string } | null;
  return <div>project page {state?.note ?? ''}</div>;
}

async function openPage(sessions: unknown[], stored = project) {
  const stores = await freshStores(storedRecords({ sessions, projects: [stored] }));
  const { SessionPage } = await import('./SessionPage');
  const router = createMemoryRouter(
    [
      { path: '/session/:id', element: <SessionPage /> },
      { path: '/project/:id', element: <ProjectStub /> },
    ],
    { initialEntries: ['/session/s1'] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const spawns = () => fakeDesk.callsOf('pty_spawn').map((c) => c.args as { id: string; cwd: string });
const adds = () => fakeDesk.callsOf('git_worktree_add').map((c) => c.args as { path: string; branch: string });

describe('a worktree session', () => {
  it('runs its agent and its shell in its own worktree, which the info bar and the copy item name', async () => {
    fakeDesk.respond('git_worktree_add', () => TREE);
    const { user } = await openPage([isolated]);
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await waitFor(() => expect(spawns()).toHaveLength(1));
    expect(adds()).toEqual([{ path: '/work/app', branch: 'session/keen-otter-1' }]);
    expect(spawns()[0]).toMatchObject({ id: 's1-agent', cwd: TREE });
    expect(screen.getByText('isolated worktree')).toBeInTheDocument();
    expect(screen.getByText(TREE)).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Shell' }));
    await waitFor(() => expect(spawns()).toHaveLength(2));
    expect(spawns()[1]).toMatchObject({ id: 's1-shell', cwd: TREE });

    await user.click(screen.getByTitle('More'));
    await user.click(screen.getByRole('menuitem', { name: 'Copy project path' }));
    expect(writeText).toHaveBeenCalledWith(TREE);
  });

  it('a taken branch gets a new name, stored once before the agent starts', async () => {
    fakeDesk.respond('git_worktree_add', (args) =>
      (args as { branch: string }).branch === 'session/keen-otter-1' ? null : TREE,
    );
    const s = await openPage([isolated]);
    await waitFor(() => expect(spawns()).toHaveLength(1));
    const [first, second] = adds();
    expect(first!.branch).toBe('session/keen-otter-1');
    expect(second!.branch).toMatch(/^session\/[a-z]+-[a-z]+-[0-9a-z]{1,4}$/);
    expect(s.getSessions()[0]!.branch).toBe(second!.branch);
    expect(JSON.parse(localStorage.getItem('vorn.sessions.v1')!)[0].branch).toBe(second!.branch);
    expect(screen.getAllByText(second!.branch).length).toBeGreaterThan(0);
    // Renaming does not make the worktree again.
    expect(adds()).toHaveLength(2);
  });

  it("shows git's reason where the terminal would be, never starting in the project folder, and retries", async () => {
    let fail = true;
    fakeDesk.respond('git_worktree_add', () => {
      if (fail) throw "fatal: could not create leading directories of '/data/x': Permission denied";
      return TREE;
    });
    const { user } = await openPage([isolated]);
    expect(await screen.findByRole('alert')).toHaveTextContent('Permission denied');
    expect(spawns()).toEqual([]);
    fail = false;
    await user.click(screen.getByRole('button', { name: /Retry/ }));
    await waitFor(() => expect(spawns()).toHaveLength(1));
    expect(spawns()[0]!.cwd).toBe(TREE);
  });

  it('a return to the session shows its terminal at once while the folder is asked for again', async () => {
    fakeDesk.respond('git_worktree_add', () => TREE);
    const { router } = await openPage([isolated]);
    await waitFor(() => expect(spawns()).toHaveLength(1));
    await act(() => router.navigate('/project/p1'));
    fakeDesk.respond('git_worktree_add', () => new Promise(() => {}));
    await act(() => router.navigate('/session/s1'));
    expect(screen.queryByText("Preparing the session's worktree…")).toBeNull();
    expect(document.querySelector('[data-testid="terminal-host"]')).not.toBeNull();
    expect(adds()).toHaveLength(2);
  });

  it.each([
    ['a main-checkout session', storedSession('s1', { goal: 'go' }), project],
    ['a worktree session stored on a folder that is no repository', isolated, { ...project, is_git: false }],
  ])('%s makes no worktree and runs in the project folder', async (_, session, stored) => {
    await openPage([session], stored);
    await waitFor(() => expect(spawns()).toHaveLength(1));
    expect(spawns()[0]!.cwd).toBe('/work/app');
    expect(adds()).toEqual([]);
    expect(screen.getByText('main checkout')).toBeInTheDocument();
  });

  it.each([
    ['removed', { folder: TREE, outcome: 'removed' }, /^project page$/],
    ['kept for its changes', { folder: TREE, outcome: 'kept' }, new RegExp(`uncommitted changes.*${TREE}`)],
  ])('Delete session with its worktree %s', async (_, removal, note) => {
    fakeDesk.respond('git_worktree_add', () => TREE);
    fakeDesk.respond('git_worktree_remove', () => removal);
    const { user, router, getSessions } = await openPage([isolated]);
    await waitFor(() => expect(spawns()).toHaveLength(1));
    await user.click(screen.getByTitle('More'));
    await user.click(screen.getByRole('menuitem', { name: 'Delete session' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/project/p1'));
    const calls = fakeDesk.calls.map((c) => c.cmd).filter((c) => c === 'pty_kill' || c === 'git_worktree_remove');
    expect(calls).toEqual(['pty_kill', 'pty_kill', 'git_worktree_remove']);
    expect(fakeDesk.callsOf('git_worktree_remove')[0]!.args).toEqual({
      path: '/work/app',
      branch: 'session/keen-otter-1',
    });
    expect(getSessions()).toEqual([]);
    expect(await screen.findByText(note)).toBeInTheDocument();
  });
});
