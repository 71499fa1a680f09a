import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../../test/fakeDesk';
import * as c from './commands';
import { spawnPty } from './native';

const { api } = c;

// What each native command reads, from its handler's source: the route table names the handler,
// whose body (and the helpers it hands the call to) reads each key through Args. Keys read with
// optional_* may be left out; the others must come.
const callsDir = join(__dirname, '../../../../native/src/calls');
const sources = readdirSync(callsDir)
  .filter((f) => f.endsWith('.cpp'))
  .map((f) => readFileSync(join(callsDir, f), 'utf8'));
const routes = new Map(
  [...readFileSync(join(callsDir, 'router.cpp'), 'utf8').matchAll(/\{"(\w+)", (\w+)[,}]/g)].map((m) => [m[1]!, m[2]!]),
);

// The body of the function `name` in the handlers' sources.
function body(name: string): string {
  for (const text of sources) {
    const head = new RegExp(`\\b${name}\\([^)]*\\)\\s*\\{`).exec(text);
    if (!head || /;\s*$/.test(text.slice(0, head.index).split('\n').pop() ?? '')) continue;
    let depth = 0;
    for (let k = head.index + head[0].length - 1; k < text.length; k++) {
      if (text[k] === '{') depth++;
      else if (text[k] === '}' && --depth === 0) return text.slice(head.index + head[0].length, k);
    }
  }
  throw new Error(`no handler body for ${name}`);
}

interface Reads {
  required: Set<string>;
  optional: Set<string>;
}
function reads(fn: string, given?: string, seen = new Set<string>()): Reads {
  const r: Reads = { required: new Set(), optional: new Set() };
  if (seen.has(fn)) return r;
  seen.add(fn);
  const text = body(fn);
  for (const m of text.matchAll(/args\.(\w+)\((?:"(\w+)"|(\w+))/g)) {
    const key = m[2] ?? given;
    if (!key || m[1] === 'fail') continue;
    (m[1]!.startsWith('optional') ? r.optional : r.required).add(key);
  }
  // A handler that hands the call on, with or without a key of its own: path_and_text(call, "sha", ...),
  // path_and_branch(app, call, ...).
  for (const m of text.matchAll(/(?:^|[;{])\s*(\w+)\((?:app, )?call(?:, "(\w+)")?[,)]/gm)) {
    if (m[1] === 'answer') continue;
    const inner = reads(m[1]!, m[2], seen);
    for (const k of inner.required) r.required.add(k);
    for (const k of inner.optional) r.optional.add(k);
  }
  return r;
}

// Every wrapper of the web application, each argument given (so optional keys are sent too).
const wrappers = Object.entries(api) as [string, (...args: unknown[]) => Promise<unknown>][];

describe('each wrapper sends a command the native side routes, with the keys its handler reads', () => {
  it('finds the handlers and what they read', () => {
    expect(routes.get('pty_write')).toBe('pty_write_call');
    expect(reads('pty_write_call')).toEqual({ required: new Set(['id', 'data']), optional: new Set() });
    expect(reads('git_show_call')).toEqual({ required: new Set(['path', 'sha']), optional: new Set() });
    expect(reads('git_log_call')).toEqual({ required: new Set(['path']), optional: new Set(['limit']) });
  });

  it('keeps every wrapper in api, so that a test replaces any of them in one place', () => {
    expect(Object.keys(c)).toEqual(['api']);
  });

  it.each(wrappers)('%s', async (_, wrapper) => {
    // More values than any wrapper takes: a function's length stops at its first default.
    await wrapper(...Array.from({ length: 8 }, (__, i) => `value ${i}`));
    expect(fakeDesk.calls).toHaveLength(1);
    const { cmd, args } = fakeDesk.calls[0]!;
    const handler = routes.get(cmd);
    expect(handler, `a route for ${cmd}`).toBeDefined();
    const { required, optional } = reads(handler!);
    const sent = Object.keys(args);
    expect(sent.filter((k) => !required.has(k) && !optional.has(k))).toEqual([]);
    expect([...required].filter((k) => !sent.includes(k))).toEqual([]);
    // Given every argument, a wrapper sends every key, optional ones too.
    expect([...optional].filter((k) => !sent.includes(k))).toEqual([]);
  });

  it('leaves out a key whose argument is undefined, as the native side reads it as absent', async () => {
    await api.gitDiff('/p', 'a.ts', undefined);
    await api.trayOpen();
    expect(fakeDesk.calls.map((x) => x.args)).toEqual([{ path: '/p', file: 'a.ts' }, {}]);
  });
});

describe('results and failures', () => {
  it('resolves with the result and rejects with the native text unchanged', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent']);
    await expect(api.ptyRunning()).resolves.toEqual(['a-agent']);
    fakeDesk.respond('pty_write', () => {
      throw 'no such pty';
    });
    await expect(api.ptyWrite('x', 'y')).rejects.toBe('no such pty');
  });

  it('spawnPty adds a channel per terminal; each handler gets only its own messages', async () => {
    const a = vi.fn();
    const b = vi.fn();
    const args = { id: 's-agent', cwd: '/p', program: 'claude', args: ['go'], cols: 80, rows: 24 };
    await spawnPty(args, a);
    await spawnPty({ ...args, id: 's-shell', program: 'bash', args: [] }, b);
    const [first, second] = fakeDesk.callsOf('pty_spawn').map((x) => x.args as Record<string, unknown>);
    expect(Object.keys(first!)).toEqual(['id', 'cwd', 'program', 'args', 'cols', 'rows', 'onEvent']);
    expect(args).not.toHaveProperty('onEvent');
    fakeDesk.emit(second!.onEvent as string, { type: 'Data', b64: 'aGk=' });
    fakeDesk.emit(first!.onEvent as string, { type: 'Exit', code: null });
    expect(a.mock.calls).toEqual([[{ type: 'Exit', code: null }]]);
    expect(b.mock.calls).toEqual([[{ type: 'Data', b64: 'aGk=' }]]);
  });

  it('outside the desktop app every call rejects with NotDesktop before loading anything', async () => {
    const saved = window.__DESK__;
    delete window.__DESK__;
    vi.resetModules();
    try {
      const native = await import('./native');
      const commands = await import('./commands');
      expect(native.isDesktop).toBe(false);
      for (const call of [
        () => native.invokeCommand('pty_running'),
        () => commands.api.gitStatus('/p'),
        () => native.spawnPty({ id: 'x', cwd: '/', program: 'sh', args: [], cols: 1, rows: 1 }, () => {}),
      ]) {
        const error = await call().catch((e: unknown) => e);
        expect(error).toBeInstanceOf(native.NotDesktop);
        expect(error).toMatchObject({ name: 'NotDesktop', message: 'Not running inside the desktop app' });
      }
      expect(fakeDesk.calls).toEqual([]);
    } finally {
      window.__DESK__ = saved;
    }
  });
});
