import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../lib/stores/sessions';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';
import { boxOf, scrollBox } from '../test/scroll';
import { recorded } from '../test/terminalFixtures';

const project = storedProject;

const session = (id: string, extra: Partial<Session> = {}) => storedSession(id, { createdAt: Date.now(), ...extra });

beforeEach(() => {
  // jsdom draws no canvas; the backdrop then stays blank.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

async function openSessions(sessions: unknown[], projects: unknown[] = [project('p1', 'app')], prefs: object = {}) {
  const stores = await freshStores(storedRecords({ sessions, projects, prefs }));
  const { SessionsPage } = await import('./SessionsPage');
  const router = createMemoryRouter(
    [
      // The app's page scrolls in a box of its own; jsdom reads no stylesheet, so it is written here.
      {
        path: '/sessions',
        element: (
          <div style={{ overflowY: 'auto' }}>
            <SessionsPage />
          </div>
        ),
      },
      { path: '/', element: <div>home page</div> },
      { path: '/session/:id', element: <div>session page</div> },
    ],
    { initialEntries: ['/sessions'] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const tiles = () => screen.queryAllByRole('button', { name: /^goal / }).filter((el) => el.classList.contains('tile'));
const subLine = () => screen.getByRole('heading', { name: 'Sessions' }).nextElementSibling?.textContent;

describe('sessions page', () => {
  it('with no sessions offers to start one', async () => {
    const { user, router } = await openSessions([]);
    expect(screen.getByText('No sessions yet')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Start one' }));
    expect(router.state.location.pathname).toBe('/');
  });

  it('counts over the whole store, whatever the filters', async () => {
    const { user } = await openSessions([
      session('a', { state: 'running' }),
      session('b', { state: 'waiting' }),
      session('c', { state: 'waiting' }),
      session('d'),
    ]);
    expect(subLine()).toBe('4 total · 1 running · 2 waiting on you');
    await user.type(screen.getByPlaceholderText('Filter…'), 'zzz');
    expect(screen.getByText('Nothing matches.')).toBeInTheDocument();
    expect(subLine()).toBe('4 total · 1 running · 2 waiting on you');
    await user.click(screen.getByTitle('Clear filter'));
    expect(tiles()).toHaveLength(4);
  });

  it('shows only the total when nothing runs or waits', async () => {
    await openSessions([session('a'), session('b', { state: 'failed' })]);
    expect(subLine()).toBe('2 total');
  });

  it('project chips: only projects with sessions, with counts; a second click clears the choice', async () => {
    const projects = [project('p1', 'app'), project('p2', 'api'), project('p3', 'empty')];
    const { user, getPrefs } = await openSessions(
      [session('a'), session('b', { projectId: 'p2', projectName: 'api' }), session('c')],
      projects,
    );
    const chips = screen.getAllByRole('button').filter((b) => b.classList.contains('chip'));
    expect(chips.map((c) => c.textContent)).toEqual(['All', 'app 2', 'api 1']);
    await user.click(screen.getByRole('button', { name: 'api 1' }));
    expect(getPrefs().sessionsProject).toBe('p2');
    expect(tiles().map((t) => t.getAttribute('aria-label'))).toEqual(['goal b']);
    await user.click(screen.getByRole('button', { name: 'api 1' }));
    expect(getPrefs().sessionsProject).toBeNull();
    expect(tiles()).toHaveLength(3);
  });

  it('with one project shows no chips, but a stored project choice still filters', async () => {
    await openSessions([session('a')], [project('p1', 'app')], { sessionsProject: 'gone' });
    expect(screen.queryByRole('button', { name: 'All' })).toBeNull();
    expect(screen.getByText('Nothing matches.')).toBeInTheDocument();
  });

  it('the filter keeps goals or project names holding its text, case aside, in state order and newest first', async () => {
    const projects = [project('p1', 'app'), project('p2', 'Billing')];
    const { user } = await openSessions(
      [
        session('old-queued', { createdAt: 1_000, goal: 'Fix the Login form' }),
        session('new-queued', { createdAt: 3_000, goal: 'login retry' }),
        session('failed', { state: 'failed', createdAt: 2_000, goal: 'docs' }),
        session('elsewhere', { projectId: 'p2', projectName: 'Billing', goal: 'invoices', createdAt: 2_500 }),
        session('waiting', { state: 'waiting', createdAt: 500, goal: 'LOGIN page' }),
      ],
      projects,
    );
    const shown = () => [...document.querySelectorAll('.tile')].map((t) => t.getAttribute('aria-label'));
    expect(shown()).toEqual(['LOGIN page', 'docs', 'login retry', 'invoices', 'Fix the Login form']);
    const field = screen.getByPlaceholderText('Filter…');
    for (const [typed, expected] of [
      ['LoGiN', ['LOGIN page', 'login retry', 'Fix the Login form']],
      ['bill', ['invoices']],
      ['nothing', []],
    ] as const) {
      await user.clear(field);
      await user.type(field, typed);
      expect(shown(), typed).toEqual(expected);
    }
  });

  it('a key that keeps every session shown draws no tile again', async () => {
    let drawn = 0;
    vi.doMock('../components/SessionTile', async (load) => {
      const real = await load<typeof import('../components/SessionTile')>();
      return {
        ...real,
        SessionTile: (props: Parameters<typeof real.SessionTile>[0]) => {
          drawn++;
          return real.SessionTile(props);
        },
      };
    });
    try {
      const many = Array.from({ length: 200 }, (_, i) => session(`s${i}`, { goal: `goal s${i}` }));
      const { user } = await openSessions(many);
      const field = screen.getByPlaceholderText('Filter…');
      await user.type(field, 'g');
      await waitFor(() => expect(field).toHaveValue('g'));
      const before = drawn;
      await user.type(field, 'oal');
      expect(tiles().length).toBeGreaterThan(0);
      expect(drawn).toBe(before);
      await user.type(field, ' s1');
      // The windowed board may draw the narrowed rows a frame later.
      await waitFor(() => expect(tiles()[0]).toHaveAccessibleName('goal s1'));
      expect(drawn).toBeGreaterThan(before);
    } finally {
      vi.doUnmock('../components/SessionTile');
    }
  });

  it('the list layout is remembered and rows open their session', async () => {
    const { user, getPrefs, router } = await openSessions([session('a', { state: 'completed' })]);
    await user.click(screen.getByTitle('List'));
    expect(getPrefs().sessionsLayout).toBe('list');
    expect(tiles()).toEqual([]);
    const row = screen.getByRole('button', { name: /goal a/ });
    expect(row).toHaveTextContent('Done');
    await user.click(row);
    expect(router.state.location.pathname).toBe('/session/a');
  });
});

describe('session tile', () => {
  // A tile of a terminal no view of this page has shown takes it over: the kept history fills an
  // emulator, whose screen the tile shows.
  const running = (history: string | Uint8Array) => {
    const bytes = typeof history === 'string' ? new TextEncoder().encode(history) : history;
    fakeDesk.respond('pty_running', () => ['a-agent']);
    fakeDesk.respond('pty_alive', () => true);
    fakeDesk.respond('pty_attach', () => btoa(String.fromCharCode(...bytes)));
  };

  it('previews the screen of a running agent terminal, asking once which terminals run', async () => {
    running('\x1b[32mbuilding\x1b[0m\r\nstep 2\r\n');
    await openSessions([session('a'), session('b')]);
    const preview = (await screen.findAllByTestId('tile-preview'))[0]!;
    await waitFor(() => expect(within(preview).getByText('step 2')).toBeInTheDocument());
    expect(preview.textContent).toBe('buildingstep 2');
    expect(within(tiles()[0]!).getByText('live')).toBeInTheDocument();
    expect(fakeDesk.callsOf('pty_running')).toHaveLength(1);
    expect(fakeDesk.callsOf('pty_attach').map((c) => (c.args as { id: string }).id)).toEqual(['a-agent']);
    expect(fakeDesk.callsOf('pty_tail')).toEqual([]);
  });

  it('previews the screen a recorded codex draws, one row per screen line', async () => {
    running(recorded('codex/start', 'codex/key-down'));
    await openSessions([session('a', { agent: 'codex' })]);
    const preview = await screen.findByTestId('tile-preview');
    await waitFor(() => expect(within(preview).getByText(/2\. Sign in with Device Code/)).toBeInTheDocument());
    const rows = [...preview.children].map((row) => row.textContent);
    expect(rows.length).toBeLessThanOrEqual(7);
    expect(rows.join('\n')).toContain('3. Sign in another way');
    expect(rows.join('\n')).not.toMatch(/\[[0-9;?]*[A-Za-z]/);
  });

  it('shows the work above an input box, not the box and its footer', async () => {
    const rule = '\u2500'.repeat(110);
    running(
      [
        'answer line 1',
        'answer line 2',
        '',
        '\u273b Saut\u00e9ed for 6s',
        '',
        rule,
        '> ',
        rule,
        '  ? for shortcuts',
      ].join('\r\n'),
    );
    await openSessions([session('a')]);
    const preview = await screen.findByTestId('tile-preview');
    await waitFor(() => expect(within(preview).getByText('answer line 2')).toBeInTheDocument());
    expect([...preview.children].map((row) => row.textContent)).toEqual([
      'answer line 1',
      'answer line 2',
      '\u273b Saut\u00e9ed for 6s',
    ]);
  });

  it('not running: the state word, the placeholder, and Start opens the session', async () => {
    // Only the shell runs: a tile looks at the agent terminal.
    fakeDesk.respond('pty_running', () => ['a-shell']);
    const { user, router } = await openSessions([session('a')]);
    await waitFor(() => expect(fakeDesk.callsOf('pty_running')).toHaveLength(1));
    const tile = tiles()[0]!;
    expect(tile).toHaveTextContent('queued');
    expect(tile).toHaveTextContent('$ claudenot running — open to start');
    expect(fakeDesk.callsOf('pty_tail')).toEqual([]);
    await user.hover(tile);
    await user.click(within(tile).getByTitle('Start'));
    expect(router.state.location.pathname).toBe('/session/a');
  });

  it('follows the emulator while live: what the terminal writes next shows at the next look', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      running('hello\r\n');
      await openSessions([session('a')]);
      await screen.findByText('hello');
      const handle = (fakeDesk.callsOf('pty_attach')[0]!.args as { onEvent: string }).onEvent;
      act(() => {
        fakeDesk.emit(handle, { type: 'Data', b64: btoa('world\r\n') });
      });
      await act(async () => vi.advanceTimersByTimeAsync(2_000));
      expect(await screen.findByText('world')).toBeInTheDocument();
      expect(fakeDesk.callsOf('pty_attach')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('Stop kills only the agent terminal and clears the preview; Remove kills it and deletes the session', async () => {
    running('hello\r\n');
    fakeDesk.respond('pty_running', () => ['a-agent', 'a-shell']);
    const { user, getSessions, router } = await openSessions([session('a')]);
    await screen.findByText('hello');
    const tile = tiles()[0]!;
    await user.hover(tile);
    await user.click(within(tile).getByTitle('Stop'));
    await waitFor(() => expect(within(tile).queryByText('hello')).toBeNull());
    expect(tile).toHaveTextContent('not running — open to start');
    await user.click(within(tile).getByTitle('Remove'));
    await waitFor(() => expect(getSessions()).toEqual([]));
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 'a-agent' }, { id: 'a-agent' }]);
    expect(router.state.location.pathname).toBe('/sessions');
  });

  it('drops its hover look when the pointer jumps out after Stop took the button from under it', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent']);
    const { user } = await openSessions([session('a')]);
    const tile = tiles()[0]!;
    await user.hover(tile);
    const stop = await within(tile).findByTitle('Stop');
    await user.click(stop);
    await waitFor(() => expect(stop).not.toBeInTheDocument());
    const actions = within(tile).getByTitle('Start').parentElement!;
    expect(actions).toHaveStyle({ visibility: 'visible' });
    // The browser's next events come from the removed button: its leave never reaches the tile.
    const outside = screen.getByRole('heading', { name: 'Sessions' });
    fireEvent.mouseOver(outside, { relatedTarget: stop });
    expect(actions).toHaveStyle({ visibility: 'hidden' });
    expect(tile.style.transform).toBe('none');
  });

  it('by keyboard: Tab shows and reaches the actions, Enter and Space open, a Stop by key keeps the focus', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent']);
    const { user, router } = await openSessions([session('a')]);
    const tile = tiles()[0]!;
    const actions = (await within(tile).findByTitle('Stop')).parentElement!;
    expect(actions).toHaveStyle({ visibility: 'hidden' });
    act(() => tile.focus());
    expect(actions).toHaveStyle({ visibility: 'visible' });
    await user.tab();
    expect(within(tile).getByTitle('Open')).toHaveFocus();
    await user.tab();
    expect(within(tile).getByTitle('Stop')).toHaveFocus();
    await user.keyboard('{Enter}');
    await waitFor(() => expect(within(tile).queryByTitle('Stop')).toBeNull());
    expect(tile).toHaveFocus();
    expect(router.state.location.pathname).toBe('/sessions');
    await user.keyboard(' ');
    expect(router.state.location.pathname).toBe('/session/a');
    await act(() => router.navigate('/sessions'));
    act(() => tiles()[0]!.focus());
    await user.keyboard('{Enter}');
    expect(router.state.location.pathname).toBe('/session/a');
  });

  it('draws only the tiles in view of a board of hundreds, and the others as the board scrolls', async () => {
    const many = Array.from({ length: 200 }, (_, i) => session(`s${i}`, { createdAt: Date.now() - i * 1000 }));
    await openSessions(many);
    const drawn = tiles().length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(40);
    expect(tiles()[0]).toHaveAccessibleName('goal s0');
    // One column (jsdom lays nothing out), each row at its estimated height.
    act(() => scrollBox(boxOf(tiles()[0]!), 100 * 224));
    await waitFor(() => expect(screen.getByRole('button', { name: 'goal s100' })).toBeInTheDocument());
    expect(screen.queryByRole('button', { name: 'goal s0' })).toBeNull();
    expect(tiles().length).toBeLessThan(40);
  });

  it('keeps every age current, so an older tile never reads younger than a newer one', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      await openSessions([
        session('new', { createdAt: Date.now() - 5_000 }),
        session('old', { createdAt: Date.now() - 21_000 }),
      ]);
      const age = (goal: string) =>
        within(screen.getByRole('button', { name: goal }))
          .getByText(/ago$/)
          .textContent?.trim();
      expect([age('goal old'), age('goal new')]).toEqual(['21s ago', '5s ago']);
      await act(async () => vi.advanceTimersByTimeAsync(30_000));
      expect([age('goal old'), age('goal new')]).toEqual(['51s ago', '35s ago']);
      await act(async () => vi.advanceTimersByTimeAsync(60_000));
      expect([age('goal old'), age('goal new')]).toEqual(['2m ago', '2m ago']);
    } finally {
      vi.useRealTimers();
    }
  });
});
