import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from './test/fakeDesk';
import { freshStores } from './test/fresh';
import { storedProject, storedRecords, storedSession } from './test/records';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('./test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('./test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('./test/fakeXterm')).FakeWebglAddon }));

// Preferences an older or newer version may have stored: the whole main window, real pages and
// palette included, must still come up, and the settings page that can mend them must be reachable.
it('the main window with strange stored preferences shows its pages and settings, writing nothing', async () => {
  const text = JSON.stringify({
    onboarded: true,
    agent: 'gemini',
    theme: 'solarized',
    sessionsLayout: 'grid',
    worktree: 1,
    wrapLines: 'no',
  });
  for (const cmd of ['pty_running', 'detect_agents', 'detect_tools']) fakeDesk.respond(cmd, () => []);
  await freshStores({ 'vorn.prefs.v1': text });
  const { routes } = await import('./routes');
  const router = createMemoryRouter(routes, { initialEntries: ['/'] });
  render(<RouterProvider router={router} />);
  await act(async () => {});
  expect(screen.getByRole('banner')).toBeInTheDocument();

  const user = userEvent.setup();
  await user.keyboard('{Control>}k{/Control}');
  expect(screen.getByText(/Default agent: Claude/)).toBeInTheDocument();
  await user.keyboard('{Escape}{Control>},{/Control}');
  expect(router.state.location.pathname).toBe('/settings');
  expect(await screen.findByRole('heading', { name: 'Settings' })).toBeInTheDocument();
  await act(async () => router.navigate('/sessions'));
  expect(router.state.location.pathname).toBe('/sessions');
  expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
  expect(localStorage.getItem('vorn.prefs.v1')).toBe(text);
});

// What an older or newer version, a hand edit or a half-written record may leave in the list keys.
const okProject = storedProject('p-ok', 'app');
const okSession = storedSession('s-ok', { projectId: 'p-ok' });
const strangeLists: [string, unknown[], unknown[]][] = [
  ['null records', [null], [null]],
  ['numbers and strings', [7, 'session', true], [0, '/work/x']],
  ['nested lists', [[okSession]], [[okProject]]],
  ['objects missing their identity', [{}, { id: 's-2' }, { projectId: 'p-ok' }], [{}, { id: 'p-2' }, { path: '/x' }]],
  [
    'fields of the wrong kind',
    [
      {
        id: 's-odd',
        projectId: 'p-ok',
        goal: 5,
        agent: 'gemini',
        state: 7,
        worktree: 'yes',
        branch: null,
        createdAt: '1',
      },
    ],
    [{ id: 'p-odd', path: '/work/odd', name: 3, is_git: 'yes', branch: 4, addedAt: null }],
  ],
  ['a second record under a used id', [{ ...okSession, goal: 5 }], [{ ...okProject, path: '/elsewhere' }]],
  [
    'extra fields',
    [{ ...okSession, id: 's-extra', future: { deep: [1] } }],
    [{ ...okProject, id: 'p-x', path: '/x', tags: [] }],
  ],
];

// Each route with a text that only its own page shows for the valid records.
const routeChecks: [string, string][] = [
  ['/', 'What should an agent work on?'],
  ['/sessions', 'goal s-ok'],
  ['/projects', '/work/app'],
  ['/project/p-ok', '/work/app'],
  ['/settings', 'Settings'],
  ['/session/s-ok', 'goal s-ok'],
];

describe.each(strangeLists)('stored lists holding %s', (_, strangeSessions, strangeProjects) => {
  const storage = storedRecords({
    prefs: { onboarded: true },
    sessions: [okSession, ...strangeSessions],
    projects: [okProject, ...strangeProjects],
  });

  it.each(routeChecks)('%s renders in its frame with the valid records, storage untouched', async (path, text) => {
    for (const cmd of ['pty_running', 'detect_agents', 'detect_tools', 'git_branches', 'git_worktrees', 'list_dir'])
      fakeDesk.respond(cmd, () => []);
    await freshStores(storage);
    const { routes } = await import('./routes');
    render(<RouterProvider router={createMemoryRouter(routes, { initialEntries: [path] })} />);
    await act(async () => {});
    expect(screen.getByRole('banner')).toBeInTheDocument();
    expect(screen.queryByText('This page failed')).toBeNull();
    expect(screen.getAllByText(text, { exact: false }).length).toBeGreaterThan(0);
    for (const [key, value] of Object.entries(storage)) expect(localStorage.getItem(key)).toBe(value);
  });

  it('keeps every stored record through a write, the unusable ones untouched', async () => {
    const s = await freshStores(storage);
    const added = s.createSession({
      projectId: 'p-ok',
      projectName: 'app',
      goal: 'g',
      agent: 'codex',
      worktree: false,
    });
    const written = JSON.parse(localStorage.getItem('vorn.sessions.v1')!);
    expect(written).toEqual([added, okSession, ...strangeSessions]);
  });
});

it('reads fields of the wrong kind as the defaults of a new record, and its page shows', async () => {
  const s = await freshStores(
    storedRecords({
      prefs: { onboarded: true },
      sessions: strangeLists[4][1],
      projects: [okProject, ...strangeLists[4][2]],
    }),
  );
  expect(s.getSessions()).toEqual([
    {
      id: 's-odd',
      projectId: 'p-ok',
      projectName: '',
      goal: '',
      agent: 'claude',
      worktree: false,
      branch: 'main',
      state: 'queued',
      createdAt: 0,
    },
  ]);
  expect(s.getProjects()[1]).toEqual({
    id: 'p-odd',
    path: '/work/odd',
    name: 'odd',
    is_git: false,
    branch: null,
    addedAt: 0,
  });
  expect(s.loadSessions()).toEqual(s.getSessions());

  const { routes } = await import('./routes');
  render(<RouterProvider router={createMemoryRouter(routes, { initialEntries: ['/session/s-odd'] })} />);
  await act(async () => {});
  expect(screen.getByRole('banner')).toBeInTheDocument();
  expect(screen.queryByText('This page failed')).toBeNull();
  expect(screen.getByText('main checkout')).toBeInTheDocument();
});

it('an address that names no page shows the error inside the frame, with the shortcuts and a way home', async () => {
  fakeDesk.respond('pty_running', () => []);
  await freshStores(storedRecords({ prefs: { onboarded: true } }));
  const { routes } = await import('./routes');
  const router = createMemoryRouter(routes, { initialEntries: ['/nowhere/at/all'] });
  render(<RouterProvider router={router} />);
  await act(async () => {});
  expect(screen.getByRole('banner')).toBeInTheDocument();
  expect(screen.getByText('/nowhere/at/all')).toBeInTheDocument();

  const user = userEvent.setup();
  await user.keyboard('{Control>}k{/Control}');
  expect(screen.getByRole('dialog', { name: 'Command palette' })).toBeInTheDocument();
  await user.keyboard('{Escape}');
  await user.click(screen.getByRole('button', { name: 'Go home' }));
  expect(router.state.location.pathname).toBe('/');
});
