import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeTerminal } from '../../test/fakeXterm';
import type { AttachArgs, PtyEventHandler, SpawnArgs } from '../bridge/native';
import type { PtyEvent } from '../bridge/types';
import {
  EXIT_LINE,
  TerminalConnection,
  type ConnectionBridge,
  type ConnectionNotice,
  type TerminalStart,
} from './terminalConnection';

// What each native call answers: a value, or an error it fails with.
interface Answers {
  alive: boolean | Error;
  tail?: string | null | Error;
  spawn?: Error;
}

// The native side as the connection reaches it: each call is recorded, and the spawn's answer waits for
// the test when it holds it.
class FakeBridge implements ConnectionBridge {
  calls: string[] = [];
  spawned?: SpawnArgs;
  attached?: AttachArgs;
  onEvent?: PtyEventHandler;
  signal?: AbortSignal;
  #answers: Answers;
  #spawnHeld?: Promise<void>;
  #answerSpawn?: () => void;

  constructor(answers: Answers) {
    this.#answers = answers;
  }

  holdSpawn(): void {
    this.#spawnHeld = new Promise((answer) => (this.#answerSpawn = answer));
  }

  answerSpawn(): void {
    this.#answerSpawn?.();
  }

  alive = async (_id: string): Promise<boolean> => {
    this.calls.push('alive');
    const { alive } = this.#answers;
    if (alive instanceof Error) throw alive;
    return alive;
  };

  attach = async (args: AttachArgs, onEvent: PtyEventHandler, signal: AbortSignal): Promise<string | null> => {
    this.calls.push('attach');
    this.attached = args;
    this.onEvent = onEvent;
    this.signal = signal;
    const { tail = null } = this.#answers;
    if (tail instanceof Error) throw tail;
    return tail;
  };

  spawn = async (args: SpawnArgs, onEvent: PtyEventHandler, signal: AbortSignal): Promise<null> => {
    this.calls.push('spawn');
    this.spawned = args;
    this.onEvent = onEvent;
    this.signal = signal;
    await this.#spawnHeld;
    if (this.#answers.spawn) throw this.#answers.spawn;
    return null;
  };

  watch = async (_id: string, watched: boolean): Promise<null> => {
    this.calls.push(`watch ${watched}`);
    return null;
  };

  emit(event: PtyEvent): Promise<unknown> {
    return Promise.resolve(this.onEvent!(event));
  }
}

const START: TerminalStart = { cwd: '/work', program: '/bin/sh', args: ['-l'] };

const b64 = (text: string) => btoa(text);
const text = (data: string | Uint8Array) => (typeof data === 'string' ? data : new TextDecoder().decode(data));

function open(answers: Answers, { shown = true } = {}) {
  const bridge = new FakeBridge(answers);
  const screen = new FakeTerminal();
  const notices: ConnectionNotice[] = [];
  const connection = new TerminalConnection('t1', screen, (notice) => notices.push(notice), bridge);
  connection.setShown(shown);
  const written = () => screen.writes.map(text);
  return { bridge, screen, notices, connection, written };
}

// Whether a promise has settled by the time everything already queued has run.
async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('connecting a terminal', () => {
  it.each<[string, Answers, { shown?: boolean; start?: TerminalStart }, string[], boolean, string[]]>([
    ['a first spawn', { alive: false }, { start: START }, ['alive', 'spawn'], true, []],
    [
      'a live terminal, taken over with its tail',
      { alive: true, tail: b64('kept') },
      {},
      ['alive', 'attach'],
      true,
      ['kept'],
    ],
    ['a live terminal that kept nothing', { alive: true, tail: '' }, {}, ['alive', 'attach'], true, []],
    [
      'a terminal that ended before the take-over is spawned anew',
      { alive: true, tail: null },
      { start: START },
      ['alive', 'attach', 'spawn'],
      true,
      [],
    ],
    [
      'a take-over that fails is spawned anew',
      { alive: true, tail: new Error('attach refused') },
      { start: START },
      ['alive', 'attach', 'spawn'],
      true,
      [],
    ],
    [
      'a failing liveness query counts as nothing running',
      { alive: new Error('no answer') },
      { start: START },
      ['alive', 'spawn'],
      true,
      [],
    ],
    ['nothing running and no start: nothing is spawned', { alive: false }, {}, ['alive'], false, []],
    ['an ended terminal and no start', { alive: true, tail: null }, {}, ['alive', 'attach'], false, []],
    [
      'a view gone before the answer spawns nothing',
      { alive: false },
      { shown: false, start: START },
      ['alive'],
      false,
      [],
    ],
    [
      'a take-over nobody shows is read slowly',
      { alive: true, tail: '' },
      { shown: false },
      ['alive', 'attach', 'watch false'],
      true,
      [],
    ],
  ])('%s', async (_, answers, { shown = true, start }, calls, connected, written) => {
    const ui = open(answers, { shown });
    await expect(ui.connection.connect(start)).resolves.toBe(connected);
    await Promise.resolve();
    expect(ui.bridge.calls).toEqual(calls);
    expect(ui.connection.connected).toBe(connected);
    expect(ui.written()).toEqual(written);
    expect(ui.connection.error).toBeNull();
    expect(ui.notices).toEqual([]);
  });

  it('spawns the start in the screen size, takes over at the screen size too', async () => {
    const spawn = open({ alive: false });
    await spawn.connection.connect(START);
    expect(spawn.bridge.spawned).toEqual({
      id: 't1',
      cwd: '/work',
      program: '/bin/sh',
      args: ['-l'],
      cols: 80,
      rows: 24,
    });
    const attach = open({ alive: true, tail: '' });
    attach.screen.cols = 100;
    attach.screen.rows = 30;
    await attach.connection.connect();
    expect(attach.bridge.attached).toEqual({ id: 't1', cols: 100, rows: 30 });
  });

  it('a failed spawn is kept and told once; the terminal counts as connected and is not spawned again', async () => {
    const ui = open({ alive: false, spawn: new Error('no such program') });
    await expect(ui.connection.connect(START)).resolves.toBe(true);
    expect(ui.connection.error).toBe('Error: no such program');
    expect(ui.notices).toEqual([{ type: 'error', text: 'Error: no such program' }]);
    await expect(ui.connection.connect(START)).resolves.toBe(true);
    expect(ui.bridge.calls).toEqual(['alive', 'spawn']);
  });

  it('connects once however often it is asked', async () => {
    const ui = open({ alive: false });
    await Promise.all([ui.connection.connect(START), ui.connection.connect(START)]);
    await ui.connection.connect(START);
    expect(ui.bridge.calls).toEqual(['alive', 'spawn']);
  });

  it('a view gone before the answer leaves the next view to ask again', async () => {
    const ui = open({ alive: false }, { shown: false });
    await expect(ui.connection.connect(START)).resolves.toBe(false);
    ui.connection.setShown(true);
    await expect(ui.connection.connect(START)).resolves.toBe(true);
    expect(ui.bridge.calls).toEqual(['alive', 'alive', 'spawn']);
  });

  it('a terminal given back during its spawn closes its channel, writes nothing and tells nothing', async () => {
    const ui = open({ alive: false, spawn: new Error('stopped') });
    ui.bridge.holdSpawn();
    const connecting = ui.connection.connect(START);
    await vi.waitFor(() => expect(ui.bridge.calls).toEqual(['alive', 'spawn']));
    ui.connection.dispose();
    expect(ui.bridge.signal!.aborted).toBe(true);
    await ui.bridge.emit({ type: 'Data', b64: b64('late') });
    ui.bridge.answerSpawn();
    await connecting;
    expect(ui.written()).toEqual([]);
    expect(ui.notices).toEqual([]);
    expect(ui.connection.disposed).toBe(true);
  });

  it('a terminal given back connects no more', async () => {
    const ui = open({ alive: false });
    ui.connection.dispose();
    await expect(ui.connection.connect(START)).resolves.toBe(false);
    expect(ui.bridge.calls).toEqual([]);
  });
});

describe('a taken-over terminal', () => {
  it('its events that come before the tail wait until the tail is parsed, then follow it in order', async () => {
    const ui = open({ alive: true, tail: b64('kept ') });
    let early: Promise<unknown> | undefined;
    const attach = ui.bridge.attach;
    ui.bridge.attach = async (args, onEvent, signal) => {
      early = Promise.resolve(onEvent({ type: 'Data', b64: b64('early') }));
      return attach(args, onEvent, signal);
    };
    await ui.connection.connect();
    expect(ui.written()).toEqual(['kept ']);
    expect(ui.connection.replaying).toBe(true);
    expect(await settled(early!)).toBe(false);
    ui.screen.completeWrites(1);
    expect(ui.connection.replaying).toBe(false);
    expect(ui.written()).toEqual(['kept ', 'early']);
    expect(await settled(early!)).toBe(false);
    ui.screen.completeWrites();
    expect(await settled(early!)).toBe(true);
  });

  it.each<[string, string | null]>([
    ['no tail', ''],
    ['a tail that is not Base64', 'no*base64'],
  ])('with %s its events go straight to the screen', async (_, tail) => {
    const report = vi.spyOn(console, 'error').mockImplementation(() => {});
    const ui = open({ alive: true, tail });
    await ui.connection.connect();
    expect(ui.connection.replaying).toBe(false);
    void ui.bridge.emit({ type: 'Data', b64: b64('next') });
    expect(ui.written()).toEqual(['next']);
    expect(report).toHaveBeenCalledTimes(tail ? 1 : 0);
  });
});

describe('a connected terminal', () => {
  async function connected() {
    const ui = open({ alive: false });
    await ui.connection.connect(START);
    return ui;
  }

  it('each chunk counts as consumed only once the screen has parsed it', async () => {
    const ui = await connected();
    const first = ui.bridge.emit({ type: 'Data', b64: b64('one') });
    const second = ui.bridge.emit({ type: 'Data', b64: b64('two') });
    expect(ui.written()).toEqual(['one', 'two']);
    ui.screen.completeWrites(1);
    expect([await settled(first), await settled(second)]).toEqual([true, false]);
    ui.screen.completeWrites(1);
    expect(await settled(second)).toBe(true);
  });

  it('an exit writes the exit line after the output before it, then is told once', async () => {
    const ui = await connected();
    void ui.bridge.emit({ type: 'Data', b64: b64('bye') });
    await ui.bridge.emit({ type: 'Exit', code: 0 });
    expect(ui.written()).toEqual(['bye', EXIT_LINE]);
    expect(ui.notices).toEqual([{ type: 'exit' }]);
    expect(ui.connection.exited).toBe(true);
  });

  it('output that is not Base64 writes nothing, is reported, and the stream goes on', async () => {
    const report = vi.spyOn(console, 'error').mockImplementation(() => {});
    const ui = await connected();
    await ui.bridge.emit({ type: 'Data', b64: 'no*base64' });
    void ui.bridge.emit({ type: 'Data', b64: b64('fine') });
    expect(ui.written()).toEqual(['fine']);
    expect(report).toHaveBeenCalledTimes(1);
  });

  it('giving it back settles what it still held and drops what comes after', async () => {
    const ui = await connected();
    const held = ui.bridge.emit({ type: 'Data', b64: b64('held') });
    ui.connection.dispose();
    expect(await settled(held)).toBe(true);
    expect(ui.bridge.signal!.aborted).toBe(true);
    await ui.bridge.emit({ type: 'Data', b64: b64('after') });
    expect(ui.written()).toEqual(['held']);
  });

  it.each<[string, boolean[], boolean, string[]]>([
    ['hidden and shown again', [false, true], false, ['watch false', 'watch true']],
    ['shown while shown', [true, true], false, []],
    ['hidden after its exit', [false], true, []],
  ])('is read slowly while nobody looks at it: %s', async (_, shown, exit, watches) => {
    const ui = await connected();
    if (exit) await ui.bridge.emit({ type: 'Exit', code: null });
    ui.bridge.calls = [];
    for (const value of shown) ui.connection.setShown(value);
    await Promise.resolve();
    expect(ui.bridge.calls).toEqual(watches);
  });
});
