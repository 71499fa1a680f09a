import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { Session } from '../lib/stores/sessions';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords, storedSession } from '../test/records';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('../test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('../test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('../test/fakeXterm')).FakeWebglAddon }));

const project = storedProject('p1', 'app');

const session = (id: string, goal: string, fields: Partial<Session> = {}) =>
  storedSession(id, { goal, createdAt: Date.now(), ...fields });

async function openPage(
  sessions: unknown[],
  path = '/session/s1',
  projects: unknown[] = [project],
  prefs: Record<string, unknown> = {},
) {
  const stores = await freshStores(storedRecords({ sessions, projects, prefs }));
  const [{ SessionPage }, { fakeTerminals }] = await Promise.all([
    import('./SessionPage'),
    import('../test/fakeXterm'),
  ]);
  fakeTerminals.length = 0;
  const router = createMemoryRouter(
    [
      { path: '/session/:id', element: <SessionPage /> },
      { path: '/project/:id', element: <div>project page</div> },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, terminals: fakeTerminals, user: userEvent.setup() };
}

interface Spawn {
  id: string;
  program: string;
  args: string[];
  cwd: string;
  cols: number;
  rows: number;
  onEvent: string;
}
const spawns = () => fakeDesk.callsOf('pty_spawn').map((c) => c.args as unknown as Spawn);
const spawned = async (count: number) => waitFor(() => expect(spawns()).toHaveLength(count));
const kills = () => fakeDesk.callsOf('pty_kill').map((c) => (c.args as { id: string }).id);
const exit = (handle: string) =>
  act(() => {
    fakeDesk.emit(handle, { type: 'Exit', code: null });
  });
// A Data message as the native side delivers it; answers what the handler returned.
function data(handle: string, text: string): unknown {
  let delivery: unknown;
  act(() => {
    delivery = fakeDesk.emit(handle, { type: 'Data', b64: btoa(text) });
  });
  return delivery;
}
const click = (title: string) => screen.getByTitle(title);

describe('what the agent is started with', () => {
  it('the first start passes exactly the trimmed goal, in the project folder at the fitted size', async () => {
    await openPage([session('s1', '  fix the build \n')]);
    await spawned(1);
    expect(spawns()[0]).toMatchObject({
      id: 's1-agent',
      cwd: '/work/app',
      program: 'claude',
      args: ['fix the build'],
      cols: 100,
      rows: 30,
    });
  });

  it('a blank goal starts with no arguments', async () => {
    await openPage([session('s1', ' \t ')]);
    await spawned(1);
    expect(spawns()[0]!.args).toEqual([]);
  });

  type Step = (ui: Awaited<ReturnType<typeof openPage>>) => Promise<void>;
  const restart: Step = async ({ user }) => user.click(click('Restart the agent with a clean slate'));
  const stopStart: Step = async ({ user }) => {
    await user.click(click('Stop the agent'));
    await user.click(screen.getByRole('button', { name: 'Start' }));
  };
  const exitThenPanel: Step = async ({ user }) => {
    exit(spawns()[0]!.onEvent);
    await user.click(screen.getByRole('button', { name: /Restart claude/ }));
  };
  const exitThenStart: Step = async ({ user }) => {
    exit(spawns()[0]!.onEvent);
    await user.click(screen.getByRole('button', { name: 'Start' }));
  };
  const shellAndBack: Step = async ({ user }) => {
    await user.click(screen.getByRole('button', { name: 'Shell' }));
    await spawned(2);
    await user.click(screen.getByRole('button', { name: 'Claude' }));
  };

  it.each<[string, Step, string[][]]>([
    ['the restart button runs it bare', restart, [['go'], []]],
    ['Stop then Start at restart count 0 passes the goal again', stopStart, [['go'], ['go']]],
    ['the exited panel restarts it bare', exitThenPanel, [['go'], []]],
    ['Start after a natural exit passes the goal again', exitThenStart, [['go'], ['go']]],
    // The agent runs on while the shell is shown: coming back shows it, nothing is started.
    ['a switch to the shell and back keeps the agent', shellAndBack, [['go'], []]],
  ])('%s', async (_, step, expected) => {
    const ui = await openPage([session('s1', 'go')]);
    await spawned(1);
    await step(ui);
    await spawned(expected.length);
    expect(spawns().map((s) => s.args)).toEqual(expected);
  });

  it('the shell runs the default shell under the shell id; Stop there ends only the shell', async () => {
    fakeDesk.respond('default_shell', () => '/bin/bash');
    const { user } = await openPage([session('s1', 'go')]);
    await spawned(1);
    await user.click(screen.getByRole('button', { name: 'Shell' }));
    await spawned(2);
    expect(spawns()[1]).toMatchObject({ id: 's1-shell', program: '/bin/bash', args: [] });
    await user.click(click('Stop the agent'));
    expect(kills()).toEqual(['s1-shell']);
    expect(screen.getByRole('button', { name: /Restart \/bin\/bash/ })).toBeInTheDocument();
  });

  // The fallback is what the shell runs when default_shell never answers with a program.
  it('a failing default_shell leaves the shell on /bin/sh', async () => {
    fakeDesk.respond('default_shell', () => {
      throw 'no shell';
    });
    const { user } = await openPage([session('s1', 'go')]);
    await spawned(1);
    await user.click(screen.getByRole('button', { name: 'Shell' }));
    await spawned(2);
    expect(spawns()[1]).toMatchObject({ id: 's1-shell', program: '/bin/sh' });
  });

  it('a rail click from shell mode opens the other session as its agent, with its goal', async () => {
    const { user } = await openPage([session('s2', 'second'), session('s1', 'first')]);
    await spawned(1);
    await user.click(screen.getByRole('button', { name: 'Shell' }));
    await spawned(2);
    await user.click(screen.getByTitle('second'));
    await spawned(3);
    expect(spawns()[2]).toMatchObject({ id: 's2-agent', program: 'claude', args: ['second'] });
  });
});

describe('the terminal connection', () => {
  // The tail of a live terminal, answered by a take-over that the test completes when it likes.
  function liveTerminal() {
    let answer: (tail: string | null) => void = () => {};
    fakeDesk.respond('pty_alive', () => true);
    fakeDesk.respond('pty_attach', () => new Promise<string | null>((resolve) => (answer = resolve)));
    const attaches = () => fakeDesk.callsOf('pty_attach').map((c) => c.args as { id: string; onEvent: string });
    return { answer: (tail: string | null) => act(async () => answer(tail)), attaches };
  }

  it('a live terminal is taken over at the fitted size: its tail as bytes, then its stream; nothing spawns', async () => {
    const live = liveTerminal();
    const { terminals } = await openPage([session('s1', 'go')]);
    await waitFor(() => expect(live.attaches()).toHaveLength(1));
    expect(live.attaches()[0]).toMatchObject({ id: 's1-agent', cols: 100, rows: 30 });
    const handle = live.attaches()[0]!.onEvent;
    // Output after the tail may come before the answer that carries the tail: it waits for it.
    data(handle, 'after');
    await live.answer(btoa('\xe2\x82'));
    const term = terminals[0]!;
    expect(term.writes).toEqual([new Uint8Array([0xe2, 0x82])]);
    await act(async () => term.completeWrites());
    expect(term.writes[1]).toEqual(new Uint8Array([0x61, 0x66, 0x74, 0x65, 0x72]));
    exit(handle);
    expect(term.writes[2]).toBe('\r\n\x1b[2m[process exited]\x1b[0m\r\n');
    expect(screen.getByText(/Process exited · /)).toBeInTheDocument();
    expect(spawns()).toEqual([]);
  });

  it('what the emulator answers while the tail is parsed is not sent; keys after it are', async () => {
    const live = liveTerminal();
    const { terminals } = await openPage([session('s1', 'go')]);
    await waitFor(() => expect(live.attaches()).toHaveLength(1));
    await live.answer(btoa('Q\x1b[c'));
    const term = terminals[0]!;
    term.type('\x1b[?1;2c');
    await act(async () => term.completeWrites());
    term.type('x');
    await waitFor(() =>
      expect(fakeDesk.callsOf('pty_write').map((c) => c.args)).toEqual([{ id: 's1-agent', data: 'x' }]),
    );
  });

  it.each<[string, () => void]>([
    [
      'a failing liveness query',
      () =>
        fakeDesk.respond('pty_alive', () => {
          throw 'gone';
        }),
    ],
    [
      'a failing take-over',
      () => {
        fakeDesk.respond('pty_alive', () => true);
        fakeDesk.respond('pty_attach', () => {
          throw 'gone';
        });
      },
    ],
    [
      'an id gone before the take-over',
      () => {
        fakeDesk.respond('pty_alive', () => true);
        fakeDesk.respond('pty_attach', () => null);
      },
    ],
  ])('%s counts as not alive and spawns', async (_, arrange) => {
    arrange();
    await openPage([session('s1', 'go')]);
    await spawned(1);
  });

  it('the terminal view uses Unicode 11 widths', async () => {
    const { terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    expect(terminals[0]!.unicode.activeVersion).toBe('11');
  });

  it('streams output as bytes, forwards keys, and ends with a dim exit line, the last screen kept above the panel', async () => {
    const { terminals, user } = await openPage([session('s1', 'go')]);
    await spawned(1);
    const handle = spawns()[0]!.onEvent;
    act(() => {
      fakeDesk.emit(handle, { type: 'Data', b64: btoa('hi\r\n') });
    });
    const term = terminals[0]!;
    expect(term.writes).toEqual([new Uint8Array([0x68, 0x69, 0x0d, 0x0a])]);
    term.type('ls\r');
    await waitFor(() =>
      expect(fakeDesk.callsOf('pty_write').map((c) => c.args)).toEqual([{ id: 's1-agent', data: 'ls\r' }]),
    );
    exit(handle);
    expect(term.writes[1]).toBe('\r\n\x1b[2m[process exited]\x1b[0m\r\n');
    expect(term.disposed).toBe(false);
    expect(screen.getByTestId('terminal-host')).toBeInTheDocument();
    expect(screen.getByText(/Process exited · /)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Start' })).toBeInTheDocument();
    // Restarting replaces the ended view by a new one.
    await user.click(screen.getByRole('button', { name: /Restart claude/ }));
    await spawned(2);
    expect(term.disposed).toBe(true);
    expect(screen.queryByText(/Process exited · /)).toBeNull();
  });

  it('a message or tail that is not Base64 writes nothing, is reported once, and the stream goes on', async () => {
    const report = vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeDesk.respond('pty_alive', () => true);
    fakeDesk.respond('pty_attach', () => '@@@');
    const { terminals } = await openPage([session('s1', 'go')]);
    await waitFor(() => expect(report).toHaveBeenCalledTimes(1));
    expect(terminals[0]!.writes).toEqual([]);

    fakeDesk.respond('pty_alive', () => false);
    await userEvent.setup().click(click('Restart the agent with a clean slate'));
    await spawned(1);
    const handle = spawns()[0]!.onEvent;
    act(() => {
      fakeDesk.emit(handle, { type: 'Data', b64: 'no*base64' });
    });
    data(handle, 'ok');
    expect(report).toHaveBeenCalledTimes(2);
    expect(terminals.at(-1)!.writes).toEqual([new Uint8Array([0x6f, 0x6b])]);
    report.mockRestore();
  });

  it('each chunk counts as consumed only once xterm.js has parsed it', async () => {
    const { terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    const handle = spawns()[0]!.onEvent;
    const done: string[] = [];
    for (const text of ['one', 'two']) {
      const delivery = data(handle, text);
      expect(delivery).toBeInstanceOf(Promise);
      void (delivery as Promise<unknown>).then(() => done.push(text));
    }
    const term = terminals[0]!;
    await Promise.resolve();
    expect(done).toEqual([]);
    await act(async () => term.completeWrites(1));
    expect(done).toEqual(['one']);
    await act(async () => term.completeWrites(1));
    expect(done).toEqual(['one', 'two']);
  });

  it('a view that is gone closes its channel and settles what it still held', async () => {
    const { terminals, user } = await openPage([session('s1', 'go')]);
    await spawned(1);
    const first = spawns()[0]!.onEvent;
    const held = data(first, 'unparsed') as Promise<unknown>;
    await user.click(click('Restart the agent with a clean slate'));
    await spawned(2);
    await held;
    expect(fakeDesk.isOpen(first)).toBe(false);
    expect(fakeDesk.isOpen(spawns()[1]!.onEvent)).toBe(true);
    expect(terminals[0]!.writes).toHaveLength(1);
    expect(click('Stop the agent')).toBeInTheDocument();
  });

  it('a resize of the view refits the terminal and sends the fitted size', async () => {
    let resized: (() => void) | undefined;
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          resized = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    const { FitAddon } = await import('@xterm/addon-fit');
    const fit = vi.spyOn(FitAddon.prototype, 'fit');
    try {
      const { terminals } = await openPage([session('s1', 'go')]);
      await spawned(1);
      fit.mockImplementation(() => {
        terminals[0]!.cols = 132;
        terminals[0]!.rows = 41;
      });
      act(() => resized!());
      await waitFor(() =>
        expect(fakeDesk.callsOf('pty_resize').map((c) => c.args)).toEqual([{ id: 's1-agent', cols: 132, rows: 41 }]),
      );
    } finally {
      fit.mockRestore();
      vi.unstubAllGlobals();
    }
  });

  it('a view that goes away before its liveness answer spawns nothing', async () => {
    let answer: (alive: boolean) => void = () => {};
    fakeDesk.respond('pty_alive', () => new Promise<boolean>((resolve) => (answer = resolve)));
    const { router } = await openPage([session('s1', 'go')]);
    await waitFor(() => expect(fakeDesk.callsOf('pty_alive')).toHaveLength(1));
    await act(() => router.navigate('/project/p1'));
    expect(screen.getByText('project page')).toBeInTheDocument();
    await act(async () => answer(false));
    expect(spawns()).toEqual([]);
  });

  it('shows a failed spawn over the view and stays running', async () => {
    fakeDesk.respond('pty_spawn', () => {
      throw 'spawn claude: No such file or directory (os error 2)';
    });
    await openPage([session('s1', 'go')]);
    expect(await screen.findByText('spawn claude: No such file or directory (os error 2)')).toBeInTheDocument();
    expect(click('Stop the agent')).toBeInTheDocument();
  });
});

describe('the kept terminal', () => {
  const keyEvent = (init: KeyboardEventInit) => new KeyboardEvent('keydown', { ctrlKey: true, ...init });

  it('leaving and coming back shows the same emulator, fed all along, with nothing asked again', async () => {
    const { router, terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    const handle = spawns()[0]!.onEvent;
    data(handle, 'one\r\n');
    await act(() => router.navigate('/project/p1'));
    expect(screen.queryByTestId('terminal-host')).toBeNull();
    // Written while away: no view shows it, the emulator still takes it, and the terminal is read slowly.
    data(handle, 'two\r\n');
    await waitFor(() =>
      expect(fakeDesk.callsOf('pty_watch').map((c) => c.args)).toEqual([{ id: 's1-agent', watched: false }]),
    );
    await act(() => router.navigate('/session/s1'));
    const host = await screen.findByTestId('terminal-host');
    expect(terminals).toHaveLength(1);
    expect(host.querySelector('.term-screen')).not.toBeNull();
    const text = terminals[0]!.writes.map((w) => (typeof w === 'string' ? w : new TextDecoder().decode(w))).join('');
    expect(text).toBe('one\r\ntwo\r\n');
    expect(terminals[0]!.disposed).toBe(false);
    expect(spawns()).toHaveLength(1);
    expect(fakeDesk.callsOf('pty_attach')).toEqual([]);
    expect(fakeDesk.callsOf('pty_watch').at(-1)!.args).toEqual({ id: 's1-agent', watched: true });
  });

  it('the restart button stops the running agent before a new one starts bare in a new emulator', async () => {
    const { user, terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    await user.click(click('Restart the agent with a clean slate'));
    await spawned(2);
    const order = fakeDesk.calls.map((c) => c.cmd).filter((cmd) => cmd === 'pty_kill' || cmd === 'pty_spawn');
    expect(order).toEqual(['pty_spawn', 'pty_kill', 'pty_spawn']);
    expect(kills()).toEqual(['s1-agent']);
    expect(spawns()[1]!.args).toEqual([]);
    expect(terminals[0]!.disposed).toBe(true);
    expect(terminals).toHaveLength(2);
  });

  it('a refused write shows its text on the page', async () => {
    fakeDesk.respond('pty_write', () => {
      throw 'input not taken: 4 MiB already wait';
    });
    const { terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    act(() => terminals[0]!.type('pasted text'));
    expect(await screen.findByRole('status')).toHaveTextContent('input not taken: 4 MiB already wait');
  });

  it('Ctrl+Shift+C copies the selection, a selection is the primary one, a middle click pastes it', async () => {
    fakeDesk.respond('clipboard_read', () => 'from primary');
    const { terminals } = await openPage([session('s1', 'go')]);
    await spawned(1);
    const term = terminals[0]!;
    act(() => term.select('picked'));
    // Ctrl+C without Shift is the program's.
    expect(term.keyHandler!(keyEvent({ code: 'KeyC', key: 'c' }))).toBe(true);
    expect(term.keyHandler!(keyEvent({ code: 'KeyC', key: 'C', shiftKey: true }))).toBe(false);
    await waitFor(() =>
      expect(fakeDesk.callsOf('clipboard_write').map((c) => c.args)).toEqual([
        { text: 'picked', primary: true },
        { text: 'picked', primary: false },
      ]),
    );
    const screenElement = screen.getByTestId('terminal-host').querySelector('.term-screen')!;
    act(() => {
      screenElement.dispatchEvent(new MouseEvent('auxclick', { button: 1, bubbles: true }));
    });
    await waitFor(() => expect(term.pasted).toEqual(['from primary']));
    expect(fakeDesk.callsOf('clipboard_read').map((c) => c.args)).toEqual([{ primary: true }]);
  });
});

describe('a missing agent', () => {
  it('shows it as not installed with what detection found, stopped, and the rail shows what runs', async () => {
    fakeDesk.respond('pty_spawn', () => {
      throw 'spawn codex: No such file or directory (os error 2)';
    });
    fakeDesk.respond('detect_agents', () => [
      { kind: 'claude', display_name: 'Claude', path: '/bin/claude', version: '1', installed: true },
      { kind: 'codex', display_name: 'Codex', path: null, version: null, installed: false },
    ]);
    fakeDesk.respond('pty_running', () => ['s2-agent']);
    await openPage([session('s1', 'go', { agent: 'codex' }), session('s2', 'other')]);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Codex is not installed');
    expect(alert).toHaveTextContent('No codex program was found on the search path.');
    expect(screen.getByRole('button', { name: 'Start' })).toBeInTheDocument();
    expect(screen.queryByTitle('Stop the agent')).toBeNull();
    const railDot = (goal: string) => screen.getByTitle(goal).querySelector('.dot')!;
    await waitFor(() => expect(railDot('other')).toHaveClass('pulse'));
    expect(railDot('go')).not.toHaveClass('pulse');
  });

  it('an agent that is installed but fails to start keeps the start error only', async () => {
    fakeDesk.respond('pty_spawn', () => {
      throw 'openpty: out of terminals';
    });
    fakeDesk.respond('detect_agents', () => [
      { kind: 'claude', display_name: 'Claude', path: '/bin/claude', version: '1', installed: true },
    ]);
    await openPage([session('s1', 'go')]);
    expect(await screen.findByText('openpty: out of terminals')).toBeInTheDocument();
    await waitFor(() => expect(fakeDesk.callsOf('detect_agents')).toHaveLength(1));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(click('Stop the agent')).toBeInTheDocument();
  });
});

describe('with autoStart off', () => {
  const openHeld = (extra: Parameters<typeof openPage>[0] = [session('s1', 'go')]) =>
    openPage(extra, '/session/s1', [project], { autoStart: false });
  const notStarted = () => screen.queryByText(/Not running · /);
  // The held panel follows the liveness answer; a loaded machine may take a while to render it.
  const held = () => screen.findByText(/Not running · /);

  it.each<[string, (ui: Awaited<ReturnType<typeof openPage>>) => Promise<void>]>([
    [
      'the panel',
      async ({ user }) => user.click(within(notStarted()!.parentElement!).getByRole('button', { name: 'Start' })),
    ],
    [
      'the head',
      async ({ user }) =>
        user.click(within(document.querySelector<HTMLElement>('.pane-head')!).getByRole('button', { name: 'Start' })),
    ],
  ])('opening spawns nothing until Start in %s, which passes the goal', async (_, start) => {
    const ui = await openHeld();
    await held();
    expect(spawns()).toEqual([]);
    expect(document.querySelector('[data-testid="terminal-host"]')).toBeNull();
    expect(screen.queryByTitle('Stop the agent')).toBeNull();
    await start(ui);
    await spawned(1);
    expect(spawns()[0]).toMatchObject({ id: 's1-agent', program: 'claude', args: ['go'] });
    expect(notStarted()).toBeNull();
    // A natural exit afterwards is an exit: the panel offers the bare restart again.
    exit(spawns()[0]!.onEvent);
    expect(screen.getByRole('button', { name: /Restart claude/ })).toBeInTheDocument();
  });

  it('a failing liveness query holds too', async () => {
    fakeDesk.respond('pty_alive', () => {
      throw 'gone';
    });
    await openHeld();
    await held();
    expect(spawns()).toEqual([]);
  });

  it('an agent that already runs is taken over, not held', async () => {
    fakeDesk.respond('pty_alive', () => true);
    fakeDesk.respond('pty_attach', () => btoa('still here'));
    const { terminals } = await openHeld();
    await waitFor(() => expect(terminals[0]?.writes).toHaveLength(1));
    expect(fakeDesk.callsOf('pty_attach').map((c) => (c.args as { id: string }).id)).toEqual(['s1-agent']);
    expect(notStarted()).toBeNull();
    expect(click('Stop the agent')).toBeInTheDocument();
    expect(spawns()).toEqual([]);
  });

  it('a rail click opens the other session held as well', async () => {
    const { user } = await openHeld([session('s1', 'first'), session('s2', 'second')]);
    await held();
    await user.click(screen.getByTitle('second'));
    await waitFor(() => expect(fakeDesk.callsOf('pty_alive').map((c) => c.args)).toContainEqual({ id: 's2-agent' }));
    await held();
    expect(spawns()).toEqual([]);
  });
});

describe('the page around it', () => {
  it.each([
    ['an unknown session', [session('s1', 'go')], '/session/nope', [project]],
    ['a session whose project was removed', [session('s1', 'go')], '/session/s1', []],
  ])('%s shows "Session not found."', async (_, sessions, path, projects) => {
    await openPage(sessions, path, projects);
    expect(screen.getByText('Session not found.')).toBeInTheDocument();
    expect(document.querySelector('[data-testid="terminal-host"]')).toBeNull();
  });

  it('outside the desktop shell shows the notice and calls nothing', async () => {
    const desk = window.__DESK__;
    delete window.__DESK__;
    try {
      await openPage([session('s1', 'go')]);
      expect(screen.getByText('Terminals need the desktop app.')).toBeInTheDocument();
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(fakeDesk.calls).toEqual([]);
    } finally {
      window.__DESK__ = desk;
    }
  });

  it('Delete session stops the agent then the shell, forgets the session and lands on the project', async () => {
    const { user, getSessions, router } = await openPage([session('s1', 'go')]);
    await spawned(1);
    await user.click(click('More'));
    await user.click(screen.getByRole('menuitem', { name: 'Delete session' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/project/p1'));
    expect(kills()).toEqual(['s1-agent', 's1-shell']);
    expect(getSessions()).toEqual([]);
  });

  it('the More menu by keyboard: focus on its first item, arrows move, Escape closes it back onto More', async () => {
    const { user } = await openPage([session('s1', 'go')]);
    const more = click('More');
    act(() => more.focus());
    await user.keyboard('{Enter}');
    expect(screen.getByRole('menuitem', { name: 'Copy branch name' })).toHaveFocus();
    await user.keyboard('{ArrowUp}');
    expect(screen.getByRole('menuitem', { name: 'Delete session' })).toHaveFocus();
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(screen.getByRole('menuitem', { name: 'Copy project path' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(more).toHaveFocus());
  });

  it('copies to the clipboard and marks the item for a moment; a refused copy marks nothing', async () => {
    const { user } = await openPage([session('s1', 'go', { branch: 'session/keen-otter-1' })]);
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await user.click(click('More'));
    await user.click(screen.getByRole('menuitem', { name: 'Copy branch name' }));
    expect(writeText).toHaveBeenCalledWith('session/keen-otter-1');
    expect(screen.queryByRole('menu')).toBeNull();
    await user.click(click('More'));
    expect(screen.getByRole('menuitem', { name: 'Copy branch name' }).querySelector('.lucide-check')).not.toBeNull();
    await user.click(screen.getByRole('menuitem', { name: 'Copy goal' }));
    await user.click(click('More'));
    expect(screen.getByRole('menuitem', { name: 'Copy goal' }).querySelector('.lucide-check')).toBeNull();
  });
});
