import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';

const projects = [storedProject('a', 'alpha'), storedProject('b', 'beta')];

async function openHome(storage: Record<string, string> = {}) {
  const stores = await freshStores(storage);
  const { HomePage } = await import('./HomePage');
  const router = createMemoryRouter(
    [
      { path: '/', element: <HomePage /> },
      { path: '/session/:id', element: <div>session page</div> },
    ],
    { initialEntries: ['/'] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

// Pressed project chips (the composer's preference chips are pressed buttons too).
const pressed = () =>
  screen
    .getAllByRole('button', { pressed: true })
    .map((b) => b.textContent)
    .filter((text) => !/Worktree|Background/.test(text ?? ''));

describe('home page', () => {
  it('adds the first project through the picker, selects it and starts a session that opens its page', async () => {
    fakeDesk.respond('pick_folder', () => '/work/app');
    fakeDesk.respond('inspect_project', () => ({ name: 'app', path: '/work/app', is_git: true, branch: 'main' }));
    const { user, getPrefs, getProjects, getSessions, router } = await openHome();
    await user.click(screen.getByRole('button', { name: /Add a project to begin/ }));
    await waitFor(() => expect(getProjects()).toHaveLength(1));
    const [project] = getProjects();
    expect(fakeDesk.callsOf('inspect_project').map((c) => c.args)).toEqual([{ path: '/work/app' }]);
    expect(getPrefs().lastProjectId).toBe(project!.id);
    expect(screen.getByRole('button', { name: 'app', pressed: true })).toBeInTheDocument();
    await user.type(screen.getByLabelText('Session goal'), 'write tests');
    await user.click(screen.getByRole('button', { name: /Start in/ }));
    const [created] = getSessions();
    expect(created).toMatchObject({ projectId: project!.id, goal: 'write tests' });
    expect(router.state.location.pathname).toBe(`/session/${created!.id}`);
  });

  it.each([
    ['a cancelled picker', () => null],
    [
      'a failing picker',
      () => {
        throw 'no dialog';
      },
    ],
  ])('%s changes nothing and shows nothing', async (_, answer) => {
    fakeDesk.respond('pick_folder', answer);
    const { user, getProjects, getPrefs } = await openHome();
    await user.click(screen.getByRole('button', { name: /Add a project to begin/ }));
    await waitFor(() => expect(fakeDesk.callsOf('pick_folder')).toHaveLength(1));
    expect(getProjects()).toEqual([]);
    expect(getPrefs().lastProjectId).toBeNull();
    expect(fakeDesk.callsOf('inspect_project')).toEqual([]);
  });

  it.each([
    ['names a stored project', 'b', 'beta'],
    ['names a project that is gone', 'zzz', 'alpha'],
  ])('when lastProjectId %s (%s), the page selects it or the first', async (_, last, name) => {
    await openHome(storedRecords({ projects, prefs: { lastProjectId: last } }));
    expect(pressed()).toEqual([name]);
    expect(screen.getByRole('button', { name, expanded: false })).toHaveAttribute('aria-haspopup', 'listbox');
  });

  it('a chip selects and remembers the project; recent sessions list the newest four', async () => {
    const sessions = Array.from({ length: 5 }, (_, i) =>
      storedSession(`s${i}`, { projectId: 'a', projectName: 'alpha', goal: `goal ${i}`, createdAt: Date.now() }),
    );
    const { user, getPrefs, router } = await openHome(storedRecords({ projects, sessions }));
    expect(getPrefs().lastProjectId).toBeNull();
    await user.click(screen.getByRole('button', { name: 'beta', pressed: false }));
    expect(getPrefs().lastProjectId).toBe('b');
    expect(pressed()).toEqual(['beta']);
    const recent = screen.getAllByRole('button', { name: /^goal \d/ });
    expect(recent.map((b) => b.textContent?.slice(0, 6))).toEqual(['goal 0', 'goal 1', 'goal 2', 'goal 3']);
    await user.click(recent[2]!);
    expect(router.state.location.pathname).toBe('/session/s2');
  });
});
