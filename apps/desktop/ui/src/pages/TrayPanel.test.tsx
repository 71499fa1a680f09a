import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Session } from '../lib/stores/sessions';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedRecords, storedSession } from '../test/records';

const session = (id: string, extra: Partial<Session> = {}) =>
  storedSession(id, { projectId: 'p', worktree: true, branch: `session/keen-otter-${id}`, ...extra });

let running: string[] = [];

async function mountPanel(sessions: Session[], prefs: object = {}) {
  fakeDesk.respond('pty_running', () => running);
  const stores = await freshStores(storedRecords({ sessions, prefs }));
  const { TrayPanel } = await import('./TrayPanel');
  // Loaded ahead so that calls reach the bridge without waiting on a module load.
  await import('../lib/bridge/core');
  render(<TrayPanel />);
  await settle();
  expect(fakeDesk.callsOf('pty_running')).not.toHaveLength(0);
  return stores;
}

// Runs due timers, then lets the answers of the calls they made arrive.
async function settle(ms = 0) {
  await act(async () => {
    if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(ms);
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

const goals = (section: string) =>
  within(screen.getByRole('region', { name: section }))
    .queryAllByText(/^goal /)
    .map((el) => el.textContent);

afterEach(() => {
  running = [];
  vi.useRealTimers();
});

describe('tray panel', () => {
  it('lists all ten live sessions and the six newest of twenty stopped ones', async () => {
    // Stored newest first, live and stopped interleaved.
    const sessions = Array.from({ length: 30 }, (_, i) => session(`s${i}`));
    const live = sessions.filter((_, i) => i % 3 === 0).map((s) => s.id);
    running = live.map((id, i) => (i === 0 ? `${id}-shell` : `${id}-agent`));
    await mountPanel(sessions);
    expect(goals('Running')).toEqual(live.map((id) => `goal ${id}`));
    expect(goals('Recent')).toEqual(['goal s1', 'goal s2', 'goal s4', 'goal s5', 'goal s7', 'goal s8']);
    expect(screen.getByText('10 live')).toHaveClass('tray-count', 'on');
    expect(screen.getByText('app · session/keen-otter-s0')).toBeInTheDocument();
    expect(screen.getAllByText('app')).toHaveLength(6);
    expect(screen.getAllByTitle('Stop this agent')).toHaveLength(10);
  });

  it('reads idle with only the empty note when nothing is stored', async () => {
    await mountPanel([]);
    expect(screen.getByText('idle')).not.toHaveClass('on');
    expect(screen.getByText('No sessions yet')).toBeInTheDocument();
    expect(screen.queryByRole('region')).toBeNull();
  });

  it('stops both terminals without opening the session, then shows it under Recent 300 ms later', async () => {
    running = ['a-agent', 'a-shell'];
    vi.useFakeTimers();
    await mountPanel([session('a'), session('b')]);
    fakeDesk.respond('pty_kill', ({ id }: { id?: unknown } & object) => {
      running = running.filter((r) => r !== id);
      return null;
    });
    fireEvent.click(screen.getByTitle('Stop this agent'));
    await settle();
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 'a-agent' }, { id: 'a-shell' }]);
    expect(fakeDesk.callsOf('tray_open')).toEqual([]);
    await settle(299);
    expect(goals('Running')).toEqual(['goal a']);
    await settle(1);
    expect(screen.queryByRole('region', { name: 'Running' })).toBeNull();
    expect(goals('Recent')).toEqual(['goal a', 'goal b']);
  });

  it('a row and its stop are buttons of their own, each reached by Tab', async () => {
    running = ['a-agent'];
    await mountPanel([session('a')]);
    const user = userEvent.setup();
    await user.tab();
    expect(document.activeElement).toHaveTextContent('goal a');
    await user.tab();
    expect(screen.getByRole('button', { name: 'Stop this agent' })).toHaveFocus();
  });

  it('lists the usable sessions when storage also holds records that do not fit', async () => {
    running = ['b-agent'];
    const strange = [null, 7, { id: 'x' }] as unknown as Session[];
    await mountPanel([session('a'), ...strange, session('b', { goal: 5 as unknown as string })]);
    expect(goals('Recent')).toEqual(['goal a']);
    expect(screen.getByText('1 live')).toBeInTheDocument();
  });

  it('holds the rows still under the pointer after a stop, so a second click stops nothing more', async () => {
    running = ['a-agent', 'b-agent', 'c-agent'];
    vi.useFakeTimers();
    await mountPanel([session('a'), session('b'), session('c')]);
    fakeDesk.respond('pty_kill', ({ id }: { id?: unknown } & object) => {
      running = running.filter((r) => r !== id);
      return null;
    });
    const body = document.querySelector('.tray-body')!;
    const stops = () => [...screen.getByRole('region', { name: 'Running' }).querySelectorAll('.tray-stop')];
    fireEvent.mouseEnter(body);
    const first = stops()[0]!;
    fireEvent.click(first);
    await settle(300);
    await settle(2_500);
    // The same control sits under the pointer, inert now; a double click's second half ends here.
    expect(goals('Running')).toEqual(['goal a', 'goal b', 'goal c']);
    expect(stops()[0]).toHaveAttribute('title', 'Stopped');
    fireEvent.click(stops()[0]!);
    await settle(300);
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 'a-agent' }, { id: 'a-shell' }]);
    expect(fakeDesk.callsOf('tray_open')).toEqual([]);
    expect(screen.getByText('2 live')).toBeInTheDocument();

    fireEvent.mouseLeave(body);
    expect(goals('Running')).toEqual(['goal b', 'goal c']);
    expect(goals('Recent')).toEqual(['goal a']);
  });

  it('re-reads the stored sessions on vorn:tray-open and every 2.5 s, keeping the last live list on failure', async () => {
    running = ['a-agent'];
    vi.useFakeTimers();
    await mountPanel([session('a')]);
    localStorage.setItem('vorn.sessions.v1', JSON.stringify([session('b'), session('a')]));
    window.dispatchEvent(new Event('vorn:tray-open'));
    await settle();
    expect(goals('Recent')).toEqual(['goal b']);

    localStorage.setItem('vorn.sessions.v1', JSON.stringify([session('c'), session('b'), session('a')]));
    fakeDesk.respond('pty_running', () => {
      throw 'gone';
    });
    await settle(2_499);
    expect(goals('Recent')).toEqual(['goal b']);
    await settle(1);
    expect(goals('Recent')).toEqual(['goal c', 'goal b']);
    expect(goals('Running')).toEqual(['goal a']);
  });

  it('opens routes through the main window and quits', async () => {
    await mountPanel([session('a')]);
    fireEvent.click(screen.getByText('goal a'));
    fireEvent.click(screen.getByRole('button', { name: 'New session' }));
    fireEvent.click(screen.getByTitle('Open the main window'));
    fireEvent.click(screen.getByTitle('Settings'));
    fireEvent.click(screen.getByTitle('Quit Vorn — stops every agent'));
    await settle();
    expect(fakeDesk.callsOf('tray_open').map((c) => c.args)).toEqual([
      { route: '/session/a' },
      { route: '/' },
      { route: undefined },
      { route: '/settings' },
    ]);
    expect(fakeDesk.callsOf('app_quit')).toHaveLength(1);
  });

  it.each<[string, string, string, string | undefined]>([
    ['system', 'Light theme', 'light', 'light'],
    ['dark', 'Light theme', 'light', 'light'],
    ['light', 'Dark theme', 'dark', 'dark'],
  ])('with the theme %s the button reads %s and switches to %s', async (theme, title, next, attribute) => {
    const { getPrefs } = await mountPanel([], { theme });
    expect(document.documentElement.dataset.theme).toBe(theme === 'system' ? undefined : theme);
    fireEvent.click(screen.getByTitle(title));
    expect(getPrefs().theme).toBe(next);
    expect(document.documentElement.dataset.theme).toBe(attribute);
  });
});
