import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';

const stored = [
  storedProject('p1', 'zeta', { path: '/b/zeta' }),
  storedProject('p2', 'Alpha', { path: '/c/alpha', is_git: false, branch: null, addedAt: 3 }),
  storedProject('p3', 'émile', { path: '/a/emile', branch: 'dev', addedAt: 2 }),
];
const session = storedSession('s1', { projectName: 'zeta', goal: 'g' });

async function openPage(projects: unknown[] = stored, sessions: unknown[] = [session]) {
  const stores = await freshStores(storedRecords({ projects, sessions }));
  const { ProjectsPage } = await import('./ProjectsPage');
  const router = createMemoryRouter(
    [
      { path: '/projects', element: <ProjectsPage /> },
      { path: '/project/:id', element: <div>project page</div> },
    ],
    { initialEntries: ['/projects'] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const names = () => screen.getAllByRole('link').map((row) => row.querySelector('span span')?.textContent);

describe('ProjectsPage', () => {
  it.each([
    ['Recently added', ['Alpha', 'émile', 'zeta']],
    ['Name', ['Alpha', 'émile', 'zeta']],
    ['Path', ['émile', 'zeta', 'Alpha']],
  ])('sorts by %s', async (mode, expected) => {
    const { user } = await openPage();
    await user.click(screen.getByRole('button', { name: mode }));
    expect(names()).toEqual(expected);
  });

  it('shows each project with its branch, kind and session count', async () => {
    await openPage();
    expect(screen.getByText('3 registered')).toBeInTheDocument();
    const [alpha, , zeta] = screen.getAllByRole('link');
    expect(within(alpha!).getByText('folder')).toBeInTheDocument();
    expect(within(alpha!).getAllByText('—')).toHaveLength(2);
    expect(within(zeta!).getByText('main')).toBeInTheDocument();
    expect(within(zeta!).getByText('1')).toBeInTheDocument();
  });

  it('adds the picked folder as inspected and stays on the page', async () => {
    fakeDesk.respond('pick_folder', () => '/w/new');
    fakeDesk.respond('inspect_project', () => ({ name: 'new', path: '/w/new', is_git: false, branch: null }));
    const { user, router, getProjects } = await openPage([]);
    expect(screen.getByText('None yet')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Add a folder to get started/ }));
    await screen.findByText('new');
    expect(fakeDesk.callsOf('inspect_project')[0]!.args).toEqual({ path: '/w/new' });
    expect(getProjects().map((p) => p.path)).toEqual(['/w/new']);
    expect(router.state.location.pathname).toBe('/projects');
    expect(screen.getByRole('button', { name: /Add project/ })).toBeEnabled();
  });

  it('changes nothing when the picker is cancelled', async () => {
    fakeDesk.respond('pick_folder', () => null);
    const { user, getProjects } = await openPage();
    await user.click(screen.getByRole('button', { name: /Add project/ }));
    await waitFor(() => expect(screen.getByRole('button', { name: /Add project/ })).toBeEnabled());
    expect(fakeDesk.callsOf('inspect_project')).toHaveLength(0);
    expect(getProjects()).toHaveLength(3);
  });

  it('shows a failing inspection and clears it on the next try', async () => {
    let answer: (v: string | null) => void = () => {};
    fakeDesk.respond('pick_folder', () => new Promise((resolve) => (answer = resolve)));
    fakeDesk.respond('inspect_project', () => {
      throw 'not a directory: /w/file';
    });
    const { user } = await openPage();
    await user.click(screen.getByRole('button', { name: /Add project/ }));
    expect(screen.getByRole('button', { name: /Opening…/ })).toBeDisabled();
    await waitFor(() => expect(fakeDesk.callsOf('pick_folder')).toHaveLength(1));
    await act(async () => answer('/w/file'));
    expect(screen.getByRole('alert')).toHaveTextContent('not a directory: /w/file');
    fakeDesk.respond('pick_folder', () => null);
    await user.click(screen.getByRole('button', { name: /Add project/ }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('removes a project at once, keeping its sessions and the page', async () => {
    const { user, router, getProjects, getSessions } = await openPage();
    const zeta = screen.getAllByRole('link')[2]!;
    await user.click(within(zeta).getByTitle('Remove from Vorn'));
    expect(getProjects().map((p) => p.id)).toEqual(['p2', 'p3']);
    expect(getSessions()).toHaveLength(1);
    expect(router.state.location.pathname).toBe('/projects');
  });

  it('says which folders no longer exist and removes one on request', async () => {
    fakeDesk.respond('missing_folders', () => ['/c/alpha']);
    const { user, router, getProjects } = await openPage();
    const note = await screen.findByText('The folder /c/alpha no longer exists');
    expect(fakeDesk.callsOf('missing_folders').at(-1)?.args).toEqual({ paths: ['/b/zeta', '/c/alpha', '/a/emile'] });
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    await user.click(within(note.parentElement!).getByRole('button', { name: 'Remove' }));
    expect(getProjects().map((p) => p.id)).toEqual(['p1', 'p3']);
    expect(screen.queryByText(/no longer exists/)).toBeNull();
    expect(router.state.location.pathname).toBe('/projects');
  });

  it('opens a project page on a click of its row', async () => {
    const { user, router } = await openPage();
    await user.click(screen.getByText('zeta'));
    expect(router.state.location.pathname).toBe('/project/p1');
  });
});

it('outside the desktop program names the command that starts it', async () => {
  const desk = window.__DESK__;
  delete (window as { __DESK__?: unknown }).__DESK__;
  try {
    const { user } = await openPage([]);
    await user.click(screen.getByRole('button', { name: /Add project/ }));
    expect(screen.getByRole('alert')).toHaveTextContent('Folder picking needs the desktop app — run `make run`.');
    expect(fakeDesk.calls).toHaveLength(0);
  } finally {
    window.__DESK__ = desk;
  }
});
