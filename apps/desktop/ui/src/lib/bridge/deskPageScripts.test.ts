// desk's page scripts, read from the framework's folder and run against a stand-in for WebKit's message
// handler: what the bridge posts, how it reads the answers, and how channels pull their batches.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

const scriptsDir = join(__dirname, '../../../../native/desk/src/web');
const bridgeSource = readFileSync(join(scriptsDir, 'bridge.js'), 'utf8');
const dialogSource = readFileSync(join(scriptsDir, 'dialog.js'), 'utf8');
const key = '0123456789abcdef';
// The native side puts the page's key in for the placeholder.
const bridgeScript = bridgeSource.replace('@KEY@', key);

interface ScriptChannel {
  readonly id: number;
  close(): void;
}
interface ScriptBridge {
  invoke(cmd: unknown, args?: unknown, options?: unknown): Promise<unknown>;
  channel(handler: unknown): ScriptChannel;
}
type Message = Record<string, string>;
interface Post {
  message: Message;
  answer(text: string): void;
  fail(reason: unknown): void;
}
interface PageWindow {
  webkit?: { messageHandlers: { desk: { postMessage(message: Message): Promise<string> } } };
  __DESK__?: ScriptBridge;
  alert?: (message?: unknown) => void;
  confirm?: (message?: unknown) => unknown;
}

function run(source: string, page: PageWindow): void {
  (new Function('window', source) as (window: PageWindow) => void)(page);
}

// A page whose WebKit handler records each message and leaves its answer to the test.
class Page {
  readonly posts: Post[] = [];
  readonly window: PageWindow = {
    webkit: {
      messageHandlers: {
        desk: {
          postMessage: (message) =>
            new Promise<string>((resolve, reject) => {
              this.posts.push({ message, answer: resolve, fail: reject });
            }),
        },
      },
    },
  };

  constructor() {
    run(bridgeScript, this.window);
  }

  get desk(): ScriptBridge {
    const desk = this.window.__DESK__;
    if (!desk) throw new Error('no bridge defined');
    return desk;
  }

  pulls(): Post[] {
    return this.posts.filter((p) => p.message.cmd === '__desk__|channels');
  }

  calls(): Message[] {
    return this.posts.filter((p) => p.message.cmd !== '__desk__|channels').map((p) => p.message);
  }

  // The pulls not answered yet, oldest first.
  waiting(): Post[] {
    return this.pulls().filter((p) => !this.#answered.has(p));
  }

  reply(post: Post, batch: unknown[]): void {
    this.#answered.add(post);
    post.answer(JSON.stringify(batch));
  }

  #answered = new Set<Post>();
}

// Long enough for every promise the script chains and for its zero-delay timers.
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
// The same while timers are held back, so that a test runs them itself.
const microtasks = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

describe("desk's bridge script", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    {
      name: 'an object, without its undefined keys',
      args: { a: 1, skipped: undefined, n: { b: [1, 'x'] } },
      text: '{"a":1,"n":{"b":[1,"x"]}}',
    },
    { name: 'no arguments as an empty object', args: undefined, text: '{}' },
    { name: 'null as it is', args: null, text: 'null' },
    { name: 'a list', args: [1, 'two'], text: '[1,"two"]' },
  ])('posts a call with its arguments as JSON text and the key: $name', ({ args, text }) => {
    const page = new Page();
    void page.desk.invoke('echo', args);
    expect(page.calls()).toEqual([{ cmd: 'echo', args: text, key }]);
  });

  it('posts the command name as text and a channel among the arguments as its handle text', () => {
    const page = new Page();
    const channel = page.desk.channel(() => {});
    void page.desk.invoke(42, { onEvent: channel });
    expect(page.calls()).toEqual([{ cmd: '42', args: `{"onEvent":"__CHANNEL__:${channel.id}"}`, key }]);
    expect([JSON.stringify(channel), String(channel)]).toEqual([
      `"__CHANNEL__:${channel.id}"`,
      `__CHANNEL__:${channel.id}`,
    ]);
  });

  it.each([
    { name: 'a success resolves with its value', answer: '{"ok":true,"value":{"x":[1]}}', resolved: { x: [1] } },
    { name: 'a null value', answer: '{"ok":true,"value":null}', resolved: null },
    { name: 'a failure rejects with the plain string', answer: '{"ok":false,"error":"boom"}', rejected: 'boom' },
  ])('reads the answer envelope: $name', async ({ answer, resolved, rejected }) => {
    const page = new Page();
    const call = page.desk.invoke('cmd', {});
    page.posts[0].answer(answer);
    if (rejected === undefined) await expect(call).resolves.toEqual(resolved);
    else await expect(call).rejects.toBe(rejected);
  });

  it.each([
    { name: 'an Error', reason: new Error('handler gone'), text: 'handler gone' },
    { name: 'a string', reason: 'refused', text: 'refused' },
    { name: 'an Error without a message', reason: new Error(''), text: 'Error' },
  ])('rejects with text when the message cannot be posted: $name', async ({ reason, text }) => {
    const page = new Page();
    const call = page.desk.invoke('cmd', {});
    page.posts[0].fail(reason);
    await expect(call).rejects.toBe(text);
  });

  it('rejects with the text of the error when the arguments are no JSON, and posts nothing', async () => {
    const page = new Page();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    const rejection = await page.desk.invoke('echo', cyclic).catch((e: unknown) => e);
    expect(typeof rejection).toBe('string');
    expect(rejection).toMatch(/circular/i);
    expect(page.calls()).toEqual([]);
  });

  const many = Uint8Array.from({ length: 0x8000 * 2 + 5 }, (_, i) => (i * 7) & 0xff);
  const withOwnBase64 = Object.assign(new Uint8Array([9, 9]), { toBase64: () => 'own' });
  it.each([
    { name: 'a Uint8Array', bytes: new Uint8Array([1, 2, 250]), text: 'AQL6' },
    { name: 'an ArrayBuffer', bytes: new Uint8Array([1, 2, 250]).buffer, text: 'AQL6' },
    { name: 'no bytes', bytes: new Uint8Array(0), text: '' },
    { name: 'more bytes than one piece of the conversion', bytes: many, text: Buffer.from(many).toString('base64') },
    { name: "an array's own toBase64 where there is one", bytes: withOwnBase64, text: 'own' },
  ])('posts bytes as Base64 text, without arguments: $name', ({ bytes, text }) => {
    const page = new Page();
    void page.desk.invoke('raw', bytes);
    expect(page.calls()).toEqual([{ cmd: 'raw', bytes: text, key }]);
  });

  it('starts four pulls with the first channel and no more with later ones', () => {
    const page = new Page();
    expect(page.pulls()).toEqual([]);
    page.desk.channel(() => {});
    page.desk.channel(() => {});
    expect(page.pulls().map((p) => p.message)).toEqual(
      Array.from({ length: 4 }, () => ({ cmd: '__desk__|channels', ack: '', closed: '', key })),
    );
  });

  it('refuses a channel without a handler', () => {
    const page = new Page();
    expect(() => page.desk.channel('not a function')).toThrow(TypeError);
    expect(page.pulls()).toEqual([]);
  });

  it('delivers batches in the order they were made, whichever reply comes first, and acknowledges them', async () => {
    const page = new Page();
    const got: string[] = [];
    const a = page.desk.channel((m: string) => got.push(`a:${m}`));
    const b = page.desk.channel((m: string) => got.push(`b:${m}`));
    const [first, second] = page.waiting();
    page.reply(second, [2, b.id, 'three']);
    await flush();
    expect(got).toEqual([]);
    page.reply(first, [1, a.id, 'one', b.id, 'two']);
    await flush();
    expect(got).toEqual(['a:one', 'b:two', 'b:three']);
    expect(page.waiting().some((p) => p.message.ack === '1,2')).toBe(true);
  });

  it('sends a pull again as each reply with a batch arrives, and none after an empty reply or [0]', async () => {
    const page = new Page();
    const channel = page.desk.channel(() => {});
    const pulls = page.waiting();
    page.reply(pulls[0], [1, channel.id, 'm']);
    await flush();
    const afterBatch = page.pulls().length;
    expect(afterBatch).toBeGreaterThan(4);
    page.reply(pulls[1], []);
    page.reply(pulls[2], [0]);
    await flush();
    expect(page.pulls().length).toBe(afterBatch);
  });

  it("acknowledges a batch only once the handler's promise settles, a rejected one too", async () => {
    const page = new Page();
    let finish: (() => void) | undefined;
    const channel = page.desk.channel(() => new Promise<void>((resolve) => (finish = resolve)));
    const refusing = page.desk.channel(() => Promise.reject(new Error('no')));
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    page.reply(page.waiting()[0], [1, channel.id, 'slow']);
    page.reply(page.waiting()[0], [2, refusing.id, 'refused']);
    await microtasks();
    // The rejection reaches the page as an error thrown from a timer, not as an acknowledgement held.
    expect(() => vi.runOnlyPendingTimers()).toThrow('no');
    const acks = () => page.pulls().map((p) => p.message.ack);
    expect(acks()).not.toContain('1');
    expect(acks()).toContain('2');
    finish?.();
    await microtasks();
    expect(acks()).toContain('1');
  });

  it('reports the channels closed and those that messages came for but are gone', async () => {
    const page = new Page();
    const got: string[] = [];
    const kept = page.desk.channel((m: string) => got.push(m));
    const closed = page.desk.channel((m: string) => got.push(`closed:${m}`));
    closed.close();
    page.reply(page.waiting()[0], [1, closed.id, 'late', 99, 'stray', kept.id, 'kept', 99, 'again']);
    await flush();
    expect(got).toEqual(['kept']);
    expect(page.pulls().map((p) => p.message.closed)).toContain(`${closed.id},99`);
  });

  it("closing a channel settles its handlers' deliveries still out, so their batch is acknowledged", async () => {
    const page = new Page();
    const channel = page.desk.channel(() => new Promise(() => {}));
    page.reply(page.waiting()[0], [1, channel.id, 'never done']);
    await flush();
    expect(page.pulls().map((p) => p.message.ack)).not.toContain('1');
    channel.close();
    await flush();
    expect(page.pulls().map((p) => p.message.ack)).toContain('1');
  });

  it('passes a throwing handler on to a timer and still delivers the rest of the batch', async () => {
    const page = new Page();
    const got: string[] = [];
    const throwing = page.desk.channel(() => {
      throw new Error('handler broke');
    });
    const kept = page.desk.channel((m: string) => got.push(m));
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    page.reply(page.waiting()[0], [1, throwing.id, 'x', kept.id, 'y']);
    await microtasks();
    expect(got).toEqual(['y']);
    expect(() => vi.runOnlyPendingTimers()).toThrow('handler broke');
  });

  it('sends a failed pull again after a while, with its acknowledgements and closed channels', async () => {
    const page = new Page();
    const channel = page.desk.channel(() => {});
    const gone = page.desk.channel(() => {});
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    page.reply(page.waiting()[0], [1, channel.id, 'm']);
    await vi.advanceTimersByTimeAsync(0);
    gone.close();
    const report = page.waiting().find((p) => p.message.ack === '1');
    expect(report).toBeDefined();
    // The report went out before the close, whose pull is the next one made.
    report?.fail(new Error('page busy'));
    const before = page.pulls().length;
    await vi.advanceTimersByTimeAsync(249);
    expect(page.pulls().length).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(page.pulls().at(-1)?.message).toEqual({
      cmd: '__desk__|channels',
      ack: '1',
      closed: `${gone.id}`,
      key,
    });
  });

  it('defines the bridge once: a second run changes nothing and posts nothing', () => {
    const page = new Page();
    const desk = page.desk;
    desk.channel(() => {});
    const posted = page.posts.length;
    run(bridgeScript, page.window);
    expect(page.window.__DESK__).toBe(desk);
    expect(page.posts.length).toBe(posted);
    expect(Object.isFrozen(desk)).toBe(true);
    expect(Object.getOwnPropertyDescriptor(page.window, '__DESK__')).toMatchObject({
      writable: false,
      configurable: false,
      enumerable: true,
    });
  });

  it.each([
    { name: 'no webkit', window: {} },
    { name: 'no message handlers', window: { webkit: {} } },
    { name: "no handler of desk's", window: { webkit: { messageHandlers: {} } } },
  ])('defines no bridge in a page without the handler: $name', ({ window }) => {
    const page = window as PageWindow;
    run(bridgeScript, page);
    expect(page.__DESK__).toBeUndefined();
  });
});

describe("desk's dialog script", () => {
  function dialogPage() {
    const invoke = vi.fn((cmd: string, args: { message: string }) =>
      cmd === 'plugin:dialog|confirm' ? Promise.resolve(args.message === 'sure?') : Promise.reject('closed'),
    );
    const page: PageWindow = { __DESK__: { invoke, channel: vi.fn() } };
    run(dialogSource, page);
    return { page, invoke };
  }

  it.each([
    { name: 'text as it is', message: 'hello', text: 'hello' },
    { name: 'no message as empty text', message: undefined, text: '' },
    { name: 'other values as their text', message: 12, text: '12' },
  ])('sends alert and confirm through the dialog commands: $name', async ({ message, text }) => {
    const { page, invoke } = dialogPage();
    expect(page.alert?.(message)).toBeUndefined();
    await page.confirm?.(message);
    expect(invoke.mock.calls).toEqual([
      ['plugin:dialog|message', { message: text }],
      ['plugin:dialog|confirm', { message: text }],
    ]);
  });

  it("answers confirm with the command's promise and swallows a failed alert", async () => {
    const { page } = dialogPage();
    page.alert?.('x');
    await expect(page.confirm?.('sure?')).resolves.toBe(true);
  });

  it('leaves a page without the bridge as it is', () => {
    const page: PageWindow = {};
    run(dialogSource, page);
    expect(page).toEqual({});
  });
});
