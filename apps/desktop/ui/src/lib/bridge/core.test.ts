import { describe, expect, it } from 'vitest';
import { fakeDesk } from '../../test/fakeDesk';
import { Channel, invoke } from './core';

describe('bridge module', () => {
  it('sends JSON arguments: undefined keys dropped, channels as their handle text', async () => {
    const channel = new Channel();
    await invoke('pty_spawn', { id: 'a', file: undefined, onEvent: channel });
    expect(fakeDesk.calls).toEqual([{ cmd: 'pty_spawn', args: { id: 'a', onEvent: '__CHANNEL__:1' } }]);
  });

  it('passes raw bytes through and sends an empty object when no arguments are given', async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    await invoke('raw', bytes);
    await invoke('pty_running');
    expect(fakeDesk.calls.map((c) => c.args)).toEqual([bytes, {}]);
  });

  it('rejects with the plain error text', async () => {
    fakeDesk.respond('git_status', () => {
      throw 'not a git repository';
    });
    await expect(invoke('git_status', { path: '/x' })).rejects.toBe('not a git repository');
  });

  it('holds back messages that arrive before the handler, then delivers all in order', () => {
    const channel = new Channel<number>();
    fakeDesk.emit('__CHANNEL__:1', 1);
    fakeDesk.emit('__CHANNEL__:1', 2);
    const got: number[] = [];
    channel.onmessage = (m) => {
      got.push(m);
    };
    fakeDesk.emit('__CHANNEL__:1', 3);
    expect(got).toEqual([1, 2, 3]);
  });

  it("hands the handler's promise to the bridge; held messages count as done and go with a close", async () => {
    const early = new Channel<number>();
    expect(fakeDesk.emit('__CHANNEL__:1', 1)).toBeUndefined();
    early.close();
    const got: number[] = [];
    early.onmessage = (m) => {
      got.push(m);
    };
    expect(got).toEqual([]);

    new Channel<number>((m) => Promise.resolve(m * 2));
    await expect(fakeDesk.emit('__CHANNEL__:2', 4)).resolves.toBe(8);
  });
});
