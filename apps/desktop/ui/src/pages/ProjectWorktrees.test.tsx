import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import type { GitStatus, WorktreeEntry } from '../lib/bridge/types';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords } from '../test/records';

const repo = storedProject('p1', 'app', { path: '/w/app' });
const trees: WorktreeEntry[] = [
  { path: '/w/app', branch: 'main', head: 'a'.repeat(40), is_main: true, prunable: false },
  {
    path: '/d/app-1/session/keen-otter-1',
    branch: 'session/keen-otter-1',
    head: 'b'.repeat(40),
    is_main: false,
    prunable: false,
  },
];
const statusOf = (branch: string): GitStatus => ({
  branch,
  upstream: null,
  gone: false,
  ahead: 0,
  behind: 0,
  changes: [],
});

async function openPage(state?: unknown) {
  fakeDesk.respond('git_status', (args) =>
    statusOf((args as { path: string }).path === '/w/app' ? 'main' : 'session/keen-otter-1'),
  );
  fakeDesk.respond('git_worktrees', () => trees);
  fakeDesk.respond('git_log', () => []);
  fakeDesk.respond('git_branches', () => []);
  await freshStores(storedRecords({ projects: [repo] }));
  const { ProjectPage } = await import('./ProjectPage');
  const router = createMemoryRouter([{ path: '/project/:id', element: <ProjectPage /> }], {
    initialEntries: [{ pathname: '/project/p1', state }],
  });
  render(<RouterProvider router={router} />);
  return userEvent.setup();
}

const rail = () => within(screen.getByRole('complementary'));
const statusPaths = () => fakeDesk.callsOf('git_status').map((c) => (c.args as { path: string }).path);

describe('the project page and its worktrees', () => {
  it('a worktree row shows that worktree in the Git tab, with its branch, and goes back to the main checkout', async () => {
    const user = await openPage();
    const row = await rail().findByRole('button', { name: /session\/keen-otter-1/ });
    await user.click(row);
    expect(screen.getByRole('tab', { name: 'Git' })).toHaveAttribute('aria-selected', 'true');
    await waitFor(() => expect(statusPaths()).toContain('/d/app-1/session/keen-otter-1'));
    const head = screen.getByText('Worktree').parentElement!;
    expect(within(head).getByText('/d/app-1/session/keen-otter-1')).toBeInTheDocument();
    expect(row).toHaveAttribute('aria-pressed', 'true');
    // The panel's own head names the worktree's branch.
    expect(await screen.findByRole('button', { name: /session\/keen-otter-1/, expanded: false })).toBeInTheDocument();

    fakeDesk.calls = [];
    await user.click(screen.getByRole('button', { name: /Main checkout/ }));
    await waitFor(() => expect(statusPaths()).toEqual(['/w/app']));
    expect(screen.queryByText('Worktree')).toBeNull();
  });

  it('choosing the main row shows the main checkout', async () => {
    const user = await openPage();
    await user.click(await rail().findByRole('button', { name: /session\/keen-otter-1/ }));
    await user.click(rail().getByRole('button', { name: /^main$/ }));
    expect(screen.queryByText('Worktree')).toBeNull();
  });

  it('says where a deleted session left its changed worktree', async () => {
    await openPage({ note: 'kept at /d/app-1/session/keen-otter-1' });
    expect(await screen.findByRole('status')).toHaveTextContent('kept at /d/app-1/session/keen-otter-1');
  });
});
