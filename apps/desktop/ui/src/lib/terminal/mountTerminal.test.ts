import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../../test/fakeDesk';
import { fakeTerminals } from '../../test/fakeXterm';
import type { TerminalHost, TerminalViewEvents } from './mountTerminal';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('../../test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('../../test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('../../test/fakeXterm')).FakeWebglAddon }));

const START = { cwd: '/work', program: '/bin/sh', args: ['-l'] };

// The one observer a mount makes, resized by the test.
let resized: (() => void) | undefined;
let observing = false;

beforeEach(() => {
  fakeTerminals.length = 0;
  resized = undefined;
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: () => void) {
        resized = callback;
      }
      observe() {
        observing = true;
      }
      disconnect() {
        observing = false;
      }
    },
  );
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

// Each case a terminal of its own: the pool keeps emulators by id across mounts.
let nextId = 0;

async function mount(id = `t${++nextId}`) {
  const { mountTerminal } = await import('./mountTerminal');
  const host = document.createElement('div') as TerminalHost;
  document.body.appendChild(host);
  const told: Array<[keyof TerminalViewEvents, string | null]> = [];
  const events: TerminalViewEvents = {
    error: (text) => told.push(['error', text]),
    spawnError: (text) => told.push(['spawnError', text]),
    exit: () => told.push(['exit', null]),
    refused: (text) => told.push(['refused', text]),
  };
  const unmount = mountTerminal(host, id, START, events);
  return { id, host, told, unmount, term: () => fakeTerminals.at(-1)! };
}

const spawns = () => fakeDesk.callsOf('pty_spawn').map((c) => c.args as Record<string, unknown>);

describe('mounting a terminal view', () => {
  it('shows the emulator in the host, focused and readable by automation, and spawns the start', async () => {
    const view = await mount();
    expect(view.told).toEqual([['error', null]]);
    expect(view.host.querySelector('.term-screen')).not.toBeNull();
    expect(view.host.terminal).toBe(view.term());
    expect(view.term().focused).toBe(true);
    await vi.waitFor(() => expect(spawns()).toHaveLength(1));
    expect(spawns()[0]).toMatchObject({ id: view.id, cwd: '/work', program: '/bin/sh', args: ['-l'] });
    expect(observing).toBe(true);
  });

  it('shown again, a connected terminal is not connected anew', async () => {
    const first = await mount();
    await vi.waitFor(() => expect(spawns()).toHaveLength(1));
    first.unmount();
    const again = await mount(first.id);
    expect(again.host.terminal).toBe(first.term());
    await Promise.resolve();
    expect(fakeDesk.callsOf('pty_alive')).toHaveLength(1);
    expect(spawns()).toHaveLength(1);
  });

  it('unmounted, it leaves the host as it found it and tells the view nothing more', async () => {
    fakeDesk.respond('pty_write', () => {
      throw 'refused';
    });
    const view = await mount();
    await vi.waitFor(() => expect(spawns()).toHaveLength(1));
    view.unmount();
    expect(view.host.terminal).toBeUndefined();
    expect(view.host.children).toHaveLength(0);
    expect(observing).toBe(false);
    view.term().type('x');
    await vi.waitFor(() => expect(fakeDesk.callsOf('pty_write')).toHaveLength(1));
    await Promise.resolve();
    expect(view.told).toEqual([['error', null]]);
  });

  it('a failed start is shown and reported; an exit is told', async () => {
    fakeDesk.respond('pty_spawn', () => {
      throw 'spawn sh: not found';
    });
    const failed = await mount();
    await vi.waitFor(() => expect(failed.told).toHaveLength(3));
    expect(failed.told).toEqual([
      ['error', null],
      ['error', 'spawn sh: not found'],
      ['spawnError', 'spawn sh: not found'],
    ]);
    fakeDesk.reset();
    const ended = await mount();
    await vi.waitFor(() => expect(spawns()).toHaveLength(1));
    fakeDesk.emit(spawns()[0]!.onEvent as string, { type: 'Exit', code: 0 });
    await vi.waitFor(() => expect(ended.told).toContainEqual(['exit', null]));
  });

  it('a drop on the host is pasted into the terminal', async () => {
    const view = await mount();
    document.elementFromPoint = () => view.host;
    window.dispatchEvent(
      new CustomEvent('desk:drop', { detail: { x: 1, y: 1, uris: ['file:///tmp/a'], paths: ['/tmp/a'] } }),
    );
    Reflect.deleteProperty(document, 'elementFromPoint');
    expect(view.term().pasted).toEqual(['/tmp/a ']);
  });
});

describe('resizing a terminal view', () => {
  it.each<[string, unknown, Array<string | null>]>([
    ['a resize taken shows nothing', null, []],
    ['a terminal not spawned yet is sized later', 'no such pty', []],
    ['a refused resize is shown for a while, then taken away', 'size refused', ['size refused', null]],
  ])('%s', async (_, refusal, refused) => {
    if (refusal !== null)
      fakeDesk.respond('pty_resize', () => {
        throw refusal;
      });
    const view = await mount();
    vi.useFakeTimers();
    resized!();
    await vi.waitFor(() => expect(fakeDesk.callsOf('pty_resize')).toHaveLength(1));
    expect(fakeDesk.callsOf('pty_resize')[0]!.args).toEqual({ id: view.id, cols: 100, rows: 30 });
    await vi.advanceTimersByTimeAsync(0);
    if (refused.length > 0) expect(view.told.at(-1)).toEqual(['refused', refused[0]]);
    const { REFUSED_SHOWN_MS } = await import('./mountTerminal');
    await vi.advanceTimersByTimeAsync(REFUSED_SHOWN_MS);
    expect(view.told.filter(([kind]) => kind === 'refused').map(([, text]) => text)).toEqual(refused);
  });

  it('a refused text still shown when the view goes is not taken away later', async () => {
    fakeDesk.respond('pty_resize', () => {
      throw 'size refused';
    });
    const view = await mount();
    vi.useFakeTimers();
    resized!();
    await vi.advanceTimersByTimeAsync(0);
    view.unmount();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(view.told.filter(([kind]) => kind === 'refused')).toEqual([['refused', 'size refused']]);
  });
});
