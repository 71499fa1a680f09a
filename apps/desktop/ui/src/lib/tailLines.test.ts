import { describe, expect, it } from 'vitest';
import { decodeBase64Text } from './base64';
import { sessionStateOrder, visibleSessions } from './sessionOrder';
import { storedSession } from '../test/records';
import { tailLines } from './tailLines';

const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const utf8 = (text: string) => [...new TextEncoder().encode(text)];

describe('tailLines', () => {
  it.each<[string, string, string[]]>([
    ['CR LF and lone CR both end lines', 'one\r\ntwo\rthree\n', ['one', 'two', 'three']],
    ['colour and cursor sequences vanish', '\x1b[1;32mok\x1b[0m \x1b[?25l\x1b[2K\n', ['ok']],
    ['OSC ended by BEL or by ESC backslash vanishes', '\x1b]0;title\x07a\n\x1b]8;;http://x\x1b\\b', ['a', 'b']],
    ['character-set selection vanishes', '\x1b(Bplain\x1b)0', ['plain']],
    // What a full-screen agent writes while it sets the terminal up.
    [
      'CSI with private parameters and intermediates vanishes',
      '\x1b[>4;0m\x1b[>7u\x1b[?1007$p\x1b[8$p\x1b[0 q\x1b[200~\x1b[2@agent ready\n',
      ['agent ready'],
    ],
    ['ESC with an intermediate and a final vanishes', '\x1b#8\x1b%Ga\x1b(0b\n', ['ab']],
    [
      'DCS, PM and APC strings ended by ST vanish',
      '\x1bP+q544e\x1b\\\x1b^note\x1b\\\x1b_Gi=1;OK\x1b\\text\n',
      ['text'],
    ],
    ['an unfinished DCS string keeps its text', '\x1bP1$r\nnext\n', ['P1$r', 'next']],
    ['other controls vanish, TAB stays', 'a\x07\x08b\tc\x7f', ['ab\tc']],
    ['trailing blanks are cut, blank lines dropped', '  x  \n \t \n\n y\t\n', ['  x', ' y']],
    ['only escapes and blank lines give nothing', '\x1b[2J\x1b[H\r\n   \r\n\x1b[0m', []],
    ['a tail cut inside an escape keeps its remaining text', '[0;32mok\n', ['[0;32mok']],
    ['eight lines keep the last seven', '1\n2\n3\n4\n5\n6\n7\n8\n', ['2', '3', '4', '5', '6', '7', '8']],
  ])('%s', (_, text, lines) => {
    expect(tailLines(text)).toEqual(lines);
  });

  it('keeps the count asked for', () => {
    expect(tailLines('a\nb\nc', 2)).toEqual(['b', 'c']);
  });

  it('shows a replacement character where the tail begins inside a UTF-8 sequence', () => {
    const bytes = utf8('→ done\n').slice(1);
    expect(tailLines(decodeBase64Text(b64(bytes)))).toEqual(['\ufffd\ufffd done']);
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
