import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { countLive, traySessions } from '../lib/tray/traySync';
import { fakeDesk } from '../test/fakeDesk';
import { storedRecords, storedSession } from '../test/records';

vi.mock('../pages', async () => (await import('../test/pageStubs')).pageStubs);

const onboarded = { onboarded: true };

async function mountFrame(path = '/', storage = storedRecords({ prefs: onboarded })) {
  vi.resetModules();
  localStorage.clear();
  for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
  const [{ routes }, sessions, prefs] = await Promise.all([
    import('../routes'),
    import('../lib/stores/sessions'),
    import('../lib/stores/prefs'),
  ]);
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  return { router, sessions, prefs };
}

const page = () => screen.getByTestId('page').textContent;
const refreshes = () => fakeDesk.callsOf('tray_refresh').map((c) => (c.args as { sessions: unknown[] }).sessions);

describe('live counting', () => {
  it.each<[string, string[], number]>([
    ['nothing running', [], 0],
    ['agent and shell of one session count once', ['a-agent', 'a-shell'], 1],
    ['a shell alone counts', ['b-shell'], 1],
    ['an id without a suffix counts on its own', ['stray', 'a-agent'], 2],
    ['only a trailing suffix is removed', ['x-agent-shell', 'x-agent'], 2],
  ])('%s', (_, running, count) => {
    expect(countLive(running)).toBe(count);
  });

  it('sends every stored session in order with its live flag and agent label', () => {
    const list = [storedSession('a'), storedSession('b', { agent: 'codex', branch: 'session/keen-otter-1' })];
    expect(traySessions(list, ['b-shell', 'zz-agent'])).toEqual([
      { id: 'a', goal: 'goal a', project: 'app', agent: 'Claude', branch: 'main', live: false },
      { id: 'b', goal: 'goal b', project: 'app', agent: 'Codex', branch: 'session/keen-otter-1', live: true },
    ]);
  });
});

describe('tray sync loop', () => {
  it('passes at mount, even with no sessions, and shows the live pod', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent', 'a-shell', 'stray']);
    await mountFrame();
    await waitFor(() => expect(refreshes()).toEqual([[]]));
    expect(await screen.findByTitle('Running agents')).toHaveTextContent('2 live');
  });

  it('passes at once when the sessions change; a pass overtaken by the change sends nothing', async () => {
    const answers: Array<(ids: string[]) => void> = [];
    fakeDesk.respond('pty_running', () => new Promise<string[]>((resolve) => answers.push(resolve)));
    const { sessions } = await mountFrame();
    await waitFor(() => expect(answers).toHaveLength(1));
    act(() => {
      sessions.createSession({ projectId: 'p', projectName: 'app', goal: 'g', agent: 'codex', worktree: false });
    });
    const id = sessions.getSessions()[0]!.id;
    await act(async () => answers[0]!([`${id}-agent`]));
    expect(answers).toHaveLength(1);
    expect(refreshes()).toEqual([[expect.objectContaining({ id, agent: 'Codex', live: true })]]);
  });

  it('asks again each pass only while a running terminal has no view to hear its exit', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      let running = ['a-agent'];
      fakeDesk.respond('pty_running', () => running);
      await mountFrame('/', storedRecords({ prefs: onboarded, sessions: [storedSession('a')] }));
      await waitFor(() => expect(refreshes()).toEqual([[expect.objectContaining({ id: 'a', live: true })]]));
      running = [];
      await act(async () => vi.advanceTimersByTimeAsync(3_000));
      expect(refreshes()[1]).toEqual([expect.objectContaining({ id: 'a', live: false })]);
      const asked = fakeDesk.callsOf('pty_running').length;
      await act(async () => vi.advanceTimersByTimeAsync(6_000));
      // Nothing runs any more: the passes read the store alone.
      expect(fakeDesk.callsOf('pty_running')).toHaveLength(asked);
      expect(refreshes()).toHaveLength(4);
    } finally {
      vi.useRealTimers();
    }
  });

  it('swallows failures and keeps the frame on screen', async () => {
    fakeDesk.respond('pty_running', () => {
      throw 'boom';
    });
    await mountFrame('/sessions');
    await waitFor(() => expect(fakeDesk.callsOf('pty_running')).toHaveLength(1));
    expect(refreshes()).toEqual([]);
    expect(page()).toBe('sessions');
    expect(screen.queryByTitle('Running agents')).toBeNull();
  });
});

describe('title bar', () => {
  it('counts waiting and failed sessions in the badge', async () => {
    const stored = [
      storedSession('a', { state: 'waiting' }),
      storedSession('b', { state: 'failed' }),
      storedSession('c', { state: 'running' }),
    ];
    await mountFrame('/projects', storedRecords({ prefs: onboarded, sessions: stored }));
    expect(screen.getByRole('link', { name: /Sessions/ })).toHaveTextContent('Sessions2');
    expect(screen.getByRole('link', { name: 'Projects' })).toHaveClass('nav-pill', 'active');
    expect(screen.getByRole('link', { name: /Sessions/ })).not.toHaveClass('active');
  });

  it('the theme button switches system to light and light to dark, applied by the frame', async () => {
    const { prefs } = await mountFrame();
    const user = userEvent.setup();
    await user.click(screen.getByTitle('Light theme'));
    expect(prefs.getPrefs().theme).toBe('light');
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    await user.click(screen.getByTitle('Dark theme'));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
  });

  it('tells the windows each theme it applies, so their own background and the next start follow', async () => {
    await mountFrame();
    const told = () => fakeDesk.callsOf('window_theme').map((c) => (c.args as { theme: string }).theme);
    await waitFor(() => expect(told().at(-1)).toBe('system'));
    const user = userEvent.setup();
    await user.click(screen.getByTitle('Light theme'));
    expect(told().at(-1)).toBe('light');
    await user.click(screen.getByTitle('Dark theme'));
    expect(told().at(-1)).toBe('dark');
  });

  it('links and buttons navigate', async () => {
    await mountFrame('/settings');
    const user = userEvent.setup();
    await user.click(screen.getByTitle('New session'));
    expect(page()).toBe('home');
    await user.click(screen.getByRole('link', { name: 'Projects' }));
    expect(page()).toBe('projects');
    await user.click(screen.getByTitle('Settings — Ctrl ,'));
    expect(page()).toBe('settings');
    await user.click(screen.getByTitle('Search everything'));
    expect(screen.getByText('palette')).toBeInTheDocument();
  });
});

describe('shortcuts and navigation requests', () => {
  it('works from a text field, with Command or Control, and cancels the default', async () => {
    await mountFrame('/projects');
    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      act(() => {
        field.dispatchEvent(event);
      });
      return event.defaultPrevented;
    };
    expect(press({ key: 'N', metaKey: true })).toBe(true);
    expect(page()).toBe('home');
    expect(press({ key: ',', ctrlKey: true })).toBe(true);
    expect(page()).toBe('settings');
    expect(press({ key: 'k', metaKey: true })).toBe(true);
    expect(screen.getByText('palette')).toBeInTheDocument();
    expect(press({ key: 'K', ctrlKey: true })).toBe(true);
    expect(screen.queryByText('palette')).toBeNull();
    expect(press({ key: 'n' })).toBe(false);
    expect(press({ key: 'x', metaKey: true })).toBe(false);
    expect(page()).toBe('settings');
    field.remove();
  });

  it('inside a terminal leaves Ctrl+letter to the program and takes the Shift form', async () => {
    await mountFrame('/projects');
    const term = document.createElement('div');
    term.className = 'xterm';
    const input = document.createElement('textarea');
    term.append(input);
    document.body.append(term);
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      act(() => {
        input.dispatchEvent(event);
      });
      return event.defaultPrevented;
    };
    expect(press({ key: 'k', code: 'KeyK', ctrlKey: true })).toBe(false);
    expect(press({ key: 'n', code: 'KeyN', ctrlKey: true })).toBe(false);
    expect(screen.queryByText('palette')).toBeNull();
    expect(page()).toBe('projects');
    expect(press({ key: 'K', code: 'KeyK', ctrlKey: true, shiftKey: true })).toBe(true);
    expect(screen.getByText('palette')).toBeInTheDocument();
    expect(press({ key: '<', code: 'Comma', ctrlKey: true, shiftKey: true })).toBe(true);
    expect(page()).toBe('settings');
    term.remove();
  });

  it('follows vorn:navigate with a string detail and ignores any other', async () => {
    const { router } = await mountFrame();
    const send = (detail: unknown) =>
      act(() => {
        window.dispatchEvent(new CustomEvent('vorn:navigate', { detail }));
      });
    send('/session/abc');
    expect(page()).toBe('session');
    send(42);
    send({ route: '/' });
    expect(router.state.location.pathname).toBe('/session/abc');
  });
});

describe('closing the main window', () => {
  const close = () =>
    act(() => {
      window.dispatchEvent(new CustomEvent('vorn:window-close'));
    });

  it('with keepRunningOnClose off stops every terminal, then tells the tray at once', async () => {
    let running = ['a-agent', 'a-shell', 'stray'];
    fakeDesk.respond('pty_running', () => running);
    fakeDesk.respond('pty_kill', (args) => {
      running = running.filter((id) => id !== (args as { id: string }).id);
      return null;
    });
    const stored = [storedSession('a')];
    await mountFrame('/', storedRecords({ prefs: { ...onboarded, keepRunningOnClose: false }, sessions: stored }));
    await waitFor(() => expect(refreshes()).toHaveLength(1));
    close();
    await waitFor(() => expect(refreshes()).toHaveLength(2));
    expect(fakeDesk.callsOf('pty_kill').map((c) => (c.args as { id: string }).id)).toEqual([
      'a-agent',
      'a-shell',
      'stray',
    ]);
    expect(refreshes()[1]).toEqual([expect.objectContaining({ id: 'a', live: false })]);
  });

  it('with keepRunningOnClose on (the default) stops nothing', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent']);
    await mountFrame();
    await waitFor(() => expect(refreshes()).toHaveLength(1));
    close();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(fakeDesk.callsOf('pty_kill')).toEqual([]);
    expect(fakeDesk.callsOf('pty_running')).toHaveLength(1);
  });
});

describe('onboarding gate', () => {
  it('shows only the welcome flow until it is done, with shortcuts already live', async () => {
    fakeDesk.respond('pty_running', () => []);
    await mountFrame('/', {});
    expect(screen.queryByRole('banner')).toBeNull();
    await waitFor(() => expect(fakeDesk.callsOf('tray_refresh')).toHaveLength(1));
    await userEvent.setup().click(screen.getByText('finish welcome'));
    expect(screen.getByRole('banner')).toHaveClass('titlebar');
    expect(page()).toBe('home');
  });

  it('Command/Control+K while the welcome flow shows leaves the palette closed when it ends', async () => {
    fakeDesk.respond('pty_running', () => []);
    await mountFrame('/', {});
    const user = userEvent.setup();
    await user.keyboard('{Control>}k{/Control}{Meta>}k{/Meta}{Control>}k{/Control}');
    await user.click(screen.getByText('finish welcome'));
    expect(screen.getByRole('banner')).toBeInTheDocument();
    expect(screen.queryByText('palette')).toBeNull();
    await user.keyboard('{Control>}k{/Control}');
    expect(screen.getByText('palette')).toBeInTheDocument();
  });
});
