import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { defaultPrefs } from '../lib/stores/prefs';
import { filterPalette } from '../lib/text/paletteFilter';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';
import { paletteItems, type PaletteActions } from './palette/paletteItems';

const project = storedProject;
const session = (id: string, goal = `goal ${id}`) => storedSession(id, { projectId: 'a', projectName: 'alpha', goal });

const noActions: PaletteActions = {
  goTo: () => {},
  addProject: () => {},
  setTheme: () => {},
  toggleAgent: () => {},
  toggleWorktree: () => {},
  stopAll: () => {},
};
const items = paletteItems(
  {
    projects: [project('a', 'alpha')],
    sessions: [session('s1', 'fix the login page')],
    running: [],
    prefs: { ...defaultPrefs },
  },
  noActions,
);
const labels = (query: string) => filterPalette(items, query).map((i) => i.label);

describe('palette filter', () => {
  it.each<[string, string, string[]]>([
    ['spaces only keep everything in order', '   ', items.map((i) => i.label)],
    [
      '"go to" lists the group by earliest match, ties in table order',
      'go to',
      ['Home', 'Sessions', 'Projects', 'Settings'],
    ],
    ['matching ignores case', 'HOME', ['Home']],
    // "login page" holds " page" after a space; "Projects" and the rest do not.
    ['a leading space must match a space', ' page', ['fix the login page']],
    ['the detail is searched too', '/work/alpha', ['alpha']],
    [
      'earlier matches come first',
      'ses',
      ['Sessions', 'New session', 'fix the login page', 'Disable worktree isolation for new sessions'],
    ],
    ['nothing', 'zzz', []],
  ])('%s', (_, query, expected) => {
    expect(labels(query)).toEqual(expected);
  });
});

function Harness() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      {/* Loaded after freshStores so it shares their fresh module copies. */}
      <PaletteUnderTest open={open} onClose={() => setOpen(false)} />
    </>
  );
}
let PaletteUnderTest: typeof import('./CommandPalette').CommandPalette;

async function openPalette(storage: Record<string, string> = {}, running: string[] = []) {
  fakeDesk.respond('pty_running', () => running);
  const stores = await freshStores(storage);
  ({ CommandPalette: PaletteUnderTest } = await import('./CommandPalette'));
  const router = createMemoryRouter([{ path: '*', element: <Harness /> }], { initialEntries: ['/'] });
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const rows = () => screen.queryAllByRole('button').filter((b) => b.classList.contains('srow'));
const selectedLabel = () => rows().find((r) => r.dataset.sel === 'true')?.textContent;
const dialog = () => screen.queryByRole('dialog', { name: 'Command palette' });

describe('command palette', () => {
  it('lists the 30 newest of 31 sessions and, with agent and shell running, offers to stop 2', async () => {
    const sessions = Array.from({ length: 31 }, (_, i) => session(`s${i}`));
    await openPalette(storedRecords({ sessions }), ['s0-agent', 's0-shell']);
    const stop = await screen.findByRole('button', { name: /^Stop 2 running agents/ });
    const sessionRows = rows().filter((r) => r.textContent?.startsWith('goal s'));
    expect(sessionRows).toHaveLength(30);
    expect(sessionRows.map((r) => r.textContent)).not.toContain('goal s30alpha · main');
    expect(within(sessionRows[0]!).getByText('alpha · main · live')).toBeInTheDocument();
    expect(within(sessionRows[1]!).getByText('alpha · main')).toBeInTheDocument();
    // "Actions" heads the first rows and again the stop row at the end.
    expect(screen.getAllByText('Actions')).toHaveLength(2);
    await userEvent.setup().click(stop);
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 's0-agent' }, { id: 's0-shell' }]);
    expect(dialog()).toBeNull();
  });

  it('moves with the arrows within bounds, runs the selection with Enter and resets on reopening', async () => {
    const { user, router } = await openPalette(storedRecords({ projects: [project('a', 'alpha')] }));
    expect(selectedLabel()).toBe('New sessionCtrl N');
    await user.keyboard('{ArrowUp}');
    expect(selectedLabel()).toBe('New sessionCtrl N');
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(selectedLabel()).toBe('Home');
    await user.type(screen.getByRole('textbox'), 'proj');
    expect(selectedLabel()).toBe('Projects');
    await user.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}');
    expect(selectedLabel()).toBe('alpha/work/alpha');
    await user.keyboard('{ArrowUp}{ArrowUp}');
    expect(selectedLabel()).toBe('Projects');
    await user.keyboard('{Enter}');
    expect(router.state.location.pathname).toBe('/projects');
    expect(dialog()).toBeNull();
    await user.click(screen.getByRole('button', { name: 'reopen' }));
    expect(screen.getByRole('textbox')).toHaveValue('');
    expect(screen.getByRole('textbox')).toHaveFocus();
  });

  it('shows the query when nothing matches, and Enter does nothing', async () => {
    const { user, router } = await openPalette();
    await user.type(screen.getByRole('textbox'), 'zzz ');
    expect(screen.getByText('Nothing matches “zzz ”')).toBeInTheDocument();
    await user.keyboard('{Enter}');
    expect(dialog()).not.toBeNull();
    expect(router.state.location.pathname).toBe('/');
  });

  it('switches preferences from their rows', async () => {
    const { user, getPrefs } = await openPalette(
      storedRecords({ prefs: { theme: 'light', agent: 'codex', worktree: false } }),
    );
    await user.click(screen.getByRole('button', { name: 'Switch to dark theme' }));
    expect(getPrefs().theme).toBe('dark');
    expect(document.documentElement.dataset.theme).toBe('dark');
    await user.click(screen.getByRole('button', { name: 'reopen' }));
    await user.click(screen.getByRole('button', { name: 'Default agent: Codex — switch to Claude' }));
    await user.click(screen.getByRole('button', { name: 'reopen' }));
    await user.click(screen.getByRole('button', { name: 'Enable worktree isolation for new sessions' }));
    expect(getPrefs()).toMatchObject({ agent: 'claude', worktree: true });
  });

  it('adds a project through the picker after closing, and a project row opens it', async () => {
    fakeDesk.respond('pick_folder', () => '/work/app');
    fakeDesk.respond('inspect_project', () => ({ name: 'app', path: '/work/app', is_git: true, branch: 'dev' }));
    const { user, getProjects, router } = await openPalette();
    await user.click(screen.getByRole('button', { name: 'Add project…' }));
    expect(dialog()).toBeNull();
    await waitFor(() => expect(getProjects()).toHaveLength(1));
    await user.click(screen.getByRole('button', { name: 'reopen' }));
    await user.click(screen.getByRole('button', { name: 'app /work/app' }));
    expect(router.state.location.pathname).toBe(`/project/${getProjects()[0]!.id}`);
  });

  it('closes on Escape and on a click outside the card, not inside it', async () => {
    const { user } = await openPalette();
    await user.click(screen.getByRole('textbox'));
    expect(dialog()).not.toBeNull();
    await user.click(dialog()!.parentElement!);
    expect(dialog()).toBeNull();
    await user.click(screen.getByRole('button', { name: 'reopen' }));
    await user.keyboard('{Escape}');
    expect(dialog()).toBeNull();
  });
});
