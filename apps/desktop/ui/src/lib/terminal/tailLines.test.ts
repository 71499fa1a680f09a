import { describe, expect, it } from 'vitest';
import { storedSession } from '../../test/records';
import { recorded } from '../../test/terminalFixtures';
import { sessionStateOrder, visibleSessions } from '../sessions/sessionOrder';
import { decodeBase64Text } from './base64';
import { tailLines } from './tailLines';

const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const utf8 = (text: string) => [...new TextEncoder().encode(text)];

// Padded to the native tail's full length with escapes that draw nothing.
const full = (text: string) => {
  const pad = 12288 - text.length;
  return text + '\x1b[0m'.repeat(Math.floor(pad / 4)) + ' '.repeat(pad % 4);
};
const codexStart = recorded('codex/start');
// Codex shows its banner while it loads, before the sign-in menu replaces it.
const codexLoading = codexStart.subarray(0, new TextDecoder().decode(codexStart).indexOf('Welcome'));

describe('tailLines', () => {
  it.each<[string, string, string[]]>([
    ['text drawn over in place shows its last state', 'loading…\r\x1b[2Kready\r\n', ['ready']],
    [
      'words placed by cursor addressing keep their spaces',
      '\x1b[2;1HNot\x1b[2;5Hlogged\x1b[2;12Hin',
      ['Not logged in'],
    ],
    [
      'OSC, DCS and APC strings show nothing',
      '\x1b]0;title\x07a\r\n\x1b]8;;http://x\x1b\\b\x1b]8;;\x1b\\\r\n\x1bP+q544e\x1b\\\x1b_Gi=1;OK\x1b\\c',
      ['a', 'b', 'c'],
    ],
    ['queries show nothing', '\x1b[c\x1b[6n\x1b[>0q\x1b[?u\x1b]11;?\x1b\\\x1b[?1007$px', ['x']],
    ['the alternate screen shows what is on it', 'prompt\r\n\x1b[?1049h\x1b[Hfull screen', ['full screen']],
    ['leaving the alternate screen shows the main one again', 'prompt\r\n\x1b[?1049h\x1b[Hgone\x1b[?1049l', ['prompt']],
    ['a cleared screen shows only what follows', 'old\r\n\x1b[2J\x1b[Hnew', ['new']],
    ['trailing blanks are cut, blank lines dropped', '  x  \r\n   \r\n\r\n y\r\n', ['  x', ' y']],
    ['only escapes and blank lines give nothing', '\x1b[2J\x1b[H\r\n   \r\n\x1b[0m', []],
    [
      'eight lines keep the last seven',
      '1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n',
      ['2', '3', '4', '5', '6', '7', '8'],
    ],
    // Unicode 11: each takes two cells, so "x" at column 6 follows one blank; Unicode 6 gives two.
    ['emoji and CJK take two cells', '😀中\x1b[6Gx', ['😀中 x']],
  ])('%s', async (_, text, lines) => {
    expect(await tailLines(new TextEncoder().encode(text))).toEqual(lines);
  });

  it('keeps the count asked for', async () => {
    expect(await tailLines('a\r\nb\r\nc', 2)).toEqual(['b', 'c']);
  });

  it('starts a tail cut at an arbitrary byte at its first escape', async () => {
    const cut = new TextEncoder().encode(full('3H;1mjunk\x1b[2J\x1b[Hscreen'));
    expect(cut.byteLength).toBe(12288);
    expect(await tailLines(cut)).toEqual(['screen']);
  });

  it.each<[string, Uint8Array, string[]]>([
    ['codex loading', codexLoading, ['>_ OpenAI Codex (v0.177.3)', 'Ask Codex to do anything']],
    ['codex start', codexStart, ['Welcome to Codex', '> 1. Sign in with ChatGPT', '2. Sign in with Device Code']],
    ['codex after a key', recorded('codex/start', 'codex/key-down'), ['> 2. Sign in with Device Code']],
    ['claude start', recorded('claude/start'), ['Claude Code v2.1.349', 'Not logged in · run /login']],
    ['claude with a typed line', recorded('claude/start', 'claude/typed-line'), ['hello world']],
    ['claude after a resize', recorded('claude/start', 'claude/typed-line', 'claude/resize-100x30'), ['hello world']],
  ])('shows the text of the recorded %s screen and no escape remnants', async (_, output, wanted) => {
    const lines = await tailLines(output, 40);
    const screen = lines.join('\n');
    for (const text of wanted) expect(screen).toContain(text);
    expect(screen).not.toMatch(/\x1b|\[[0-9;?]*[A-Za-z]|^[0-9;]*[mHJK]/m);
  });
});

describe('decodeBase64Text', () => {
  it.each<[string, string, string]>([
    ['UTF-8', b64(utf8('héllo ✓')), 'héllo ✓'],
    ['malformed bytes', b64([0x61, 0xff, 0x62]), 'a\ufffdb'],
    ['text that is not Base64', '@@@', ''],
    ['nothing', '', ''],
  ])('%s', (_, input, text) => {
    expect(decodeBase64Text(input)).toBe(text);
  });
});

const at = storedSession;

describe('visible sessions', () => {
  it('sort by state, newest first within a state, equal times in store order', () => {
    const stored = [...sessionStateOrder].reverse().map((state, i) => at(`s${i}`, state, 10));
    stored.push(at('late-wait', 'waiting', 20), at('tie-a', 'queued', 5), at('tie-b', 'queued', 5));
    const order = visibleSessions(stored, null, '').map((s) => `${s.state}:${s.id}`);
    expect(order).toEqual([
      'waiting:late-wait',
      'waiting:s7',
      'failed:s6',
      'running:s5',
      'queued:s4',
      'queued:tie-a',
      'queued:tie-b',
      'blocked:s3',
      'idle:s2',
      'completed:s1',
      'cancelled:s0',
    ]);
  });

  it('filter by project and by goal or project name, ignoring case', () => {
    const stored = [
      at('a', 'queued', 3, { goal: 'Fix LOGIN' }),
      at('b', 'queued', 2, { projectId: 'p2', projectName: 'Billing' }),
      at('c', 'queued', 1, { projectId: 'p2', goal: 'login page' }),
    ];
    const ids = (project: string | null, text: string) => visibleSessions(stored, project, text).map((s) => s.id);
    expect(ids(null, 'login')).toEqual(['a', 'c']);
    expect(ids(null, 'bill')).toEqual(['b']);
    expect(ids('p2', 'login')).toEqual(['c']);
    expect(ids('p2', '')).toEqual(['b', 'c']);
    expect(ids(null, 'nothing')).toEqual([]);
  });
});
