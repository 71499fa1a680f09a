import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../../test/fakeDesk';

type Running = typeof import('./running');
let r: Running;
let native: string[];

const spawnArgs = (id: string) => ({ id, cwd: '/p', program: 'claude', args: [], cols: 80, rows: 24 });
const size = (id: string) => ({ id, cols: 80, rows: 24 });
const ids = () => [...r.getRunning()].sort();
const asked = () => fakeDesk.callsOf('pty_running').length;
// The channel handle of the latest call of `cmd`.
const channelOf = (cmd: string) => (fakeDesk.callsOf(cmd).at(-1)!.args as { onEvent: string }).onEvent;
const exit = (handle: string) => fakeDesk.emit(handle, { type: 'Exit', code: null });

beforeEach(async () => {
  vi.resetModules();
  native = [];
  fakeDesk.respond('pty_running', () => native);
  r = await import('./running');
  // Loaded ahead so that calls reach the bridge without waiting on a module load.
  await import('../bridge/core');
});

describe('running terminals', () => {
  it('are asked for once, by the first reader, and unknown before the answer', async () => {
    native = ['a-agent', 'b-shell'];
    expect(r.runningKnown()).toBe(false);
    const seen = vi.fn();
    r.subscribeRunning(seen);
    r.subscribeRunning(() => {});
    await vi.waitFor(() => expect(r.runningKnown()).toBe(true));
    expect(ids()).toEqual(['a-agent', 'b-shell']);
    expect(asked()).toBe(1);
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it("follow a view's spawn and its Exit without asking", async () => {
    await r.refreshRunning();
    const handler = vi.fn();
    await r.spawnTerminal(spawnArgs('a-agent'), handler);
    expect(ids()).toEqual(['a-agent']);
    exit(channelOf('pty_spawn'));
    expect(ids()).toEqual([]);
    expect(handler).toHaveBeenCalledWith({ type: 'Exit', code: null });
    await r.checkRunning();
    expect(asked()).toBe(1);
  });

  interface View {
    channel: string;
    close: () => void;
  }
  it.each<[string, (view: View) => Promise<void> | void, string[], number]>([
    ['its view still listens: nothing is asked', () => {}, ['a-agent'], 1],
    ['its view closed its channel: asked', (view) => view.close(), [], 2],
    [
      'a later view took it over and closed: the first no longer speaks for it',
      async (view) => {
        fakeDesk.respond('pty_attach', () => 'dGFpbA==');
        const later = new AbortController();
        await r.attachTerminal(size('a-agent'), () => {}, later.signal);
        later.abort();
        exit(view.channel);
      },
      [],
      2,
    ],
  ])('after an exit this page did not hear, when %s', async (_, then, after, asks) => {
    await r.refreshRunning();
    const closed = new AbortController();
    await r.spawnTerminal(spawnArgs('a-agent'), () => {}, closed.signal);
    await then({ channel: channelOf('pty_spawn'), close: () => closed.abort() });
    expect(ids()).toEqual(['a-agent']);
    await r.checkRunning();
    expect(ids()).toEqual(after);
    expect(asked()).toBe(asks);
  });

  it('keep what changed here while an answer was on its way', async () => {
    native = ['old-agent'];
    await r.refreshRunning();
    let answer: (ids: string[]) => void = () => {};
    fakeDesk.respond('pty_running', () => new Promise<string[]>((resolve) => (answer = resolve)));
    const pending = r.refreshRunning();
    // The same question is shared, not asked twice.
    void r.refreshRunning();
    await vi.waitFor(() => expect(asked()).toBe(2));
    await r.spawnTerminal(spawnArgs('new-agent'), () => {});
    await r.killTerminal('old-agent');
    answer(['old-agent', 'other-agent']);
    await pending;
    expect(ids()).toEqual(['new-agent', 'other-agent']);
    expect(asked()).toBe(2);
  });

  it('end with a kill, and with an attach to an id the native side does not hold', async () => {
    native = ['a-agent', 'b-agent', 'c-agent'];
    await r.refreshRunning();
    await r.killTerminal('a-agent');
    fakeDesk.respond('pty_attach', (args) => ((args as { id: string }).id === 'b-agent' ? null : 'dGFpbA=='));
    await expect(r.attachTerminal(size('b-agent'), () => {})).resolves.toBeNull();
    await expect(r.attachTerminal(size('c-agent'), () => {})).resolves.toBe('dGFpbA==');
    expect(ids()).toEqual(['c-agent']);
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 'a-agent' }]);
  });

  it('stay unknown, and are asked again, after a failed answer', async () => {
    fakeDesk.respond('pty_running', () => {
      throw 'boom';
    });
    await expect(r.refreshRunning()).rejects.toBe('boom');
    expect(r.runningKnown()).toBe(false);
    fakeDesk.respond('pty_running', () => ['a-agent']);
    await r.checkRunning();
    expect(ids()).toEqual(['a-agent']);
  });
});
