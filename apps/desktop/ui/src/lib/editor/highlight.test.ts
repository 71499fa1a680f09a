import { beforeEach, describe, expect, it } from 'vitest';
import { FILE_TYPES } from './fileTypes';
import { MARKUP_LANGUAGES, tokenCache, tokenizeLine, type Token } from './highlight';

const kinds = (line: string, language: string) => tokenizeLine(line, language).map((t) => t.t);
const pairs = (line: string, language: string) => tokenizeLine(line, language).map((t) => [t.t, t.v]);

beforeEach(() => tokenCache.clear());

describe('tokenizeLine', () => {
  it.each([
    ['interface Foo', 'typescript', ['kw', 'txt', 'typ']],
    ['foo (1)', 'typescript', ['fn', 'txt', 'pun', 'num', 'pun']],
    ['if (x) Bar()', 'typescript', ['kw', 'txt', 'pun', 'txt', 'pun', 'txt', 'typ', 'pun', 'pun']],
    ['#[derive(Debug, Clone)]', 'rust', ['com']],
    ['impl Self', 'rust', ['kw', 'txt', 'kw']],
    ['{"a": 12.5e3}', 'json', ['pun', 'attr', 'pun', 'txt', 'num', 'pun']],
    ['[true, null, "x"]', 'json', ['pun', 'kw', 'pun', 'txt', 'kw', 'pun', 'txt', 'str', 'pun']],
    ['<a href="x">', 'html', ['tag', 'txt', 'attr', 'pun', 'str', 'tag']],
    ['<!-- a --></svg:g>', 'svg', ['com', 'tag', 'tag']],
    ['key: 1 # note', 'yaml', ['txt', 'pun', 'txt', 'num', 'txt', 'com']],
    ['a = "b" # c', 'toml', ['txt', 'pun', 'txt', 'str', 'txt', 'com']],
    ['-- x', 'sql', ['pun', 'pun', 'txt']],
    ['a /* b', 'typescript', ['txt', 'pun', 'pun', 'txt']],
    ['a /* b */ c', 'typescript', ['txt', 'com', 'txt']],
    ['abc123 0x1F 1_000.5', 'typescript', ['txt', 'num', 'txt', 'num']],
    ['def f(None):', 'python', ['kw', 'txt', 'fn', 'pun', 'kw', 'pun', 'pun']],
    ['func main() nil', 'go', ['kw', 'txt', 'fn', 'pun', 'pun', 'txt', 'kw']],
  ])('%s (%s)', (line, language, expected) => {
    expect(kinds(line, language)).toEqual(expected);
  });

  it('keeps comment markers inside strings as string text', () => {
    expect(pairs('"a # b // c" // real', 'typescript')).toEqual([
      ['str', '"a # b // c"'],
      ['txt', ' '],
      ['com', '// real'],
    ]);
    expect(pairs(String.raw`'it\'s' x`, 'python')).toEqual([
      ['str', String.raw`'it\'s'`],
      ['txt', ' x'],
    ]);
  });

  it('leaves an unclosed string to punctuation and text', () => {
    expect(kinds('"open', 'typescript')).toEqual(['txt']);
  });

  it.each(['text', 'markdown'])('gives %s lines one plain token', (language) => {
    expect(tokenizeLine('# if (x) "y"', language)).toEqual([{ t: 'txt', v: '# if (x) "y"' }]);
  });

  it('gives an empty line no tokens', () => {
    expect(tokenizeLine('', 'typescript')).toEqual([]);
  });
});

describe('the token cache', () => {
  it('answers a repeated line from the cache, per language', () => {
    const first = tokenizeLine('let x = 1', 'typescript');
    expect(tokenizeLine('let x = 1', 'typescript')).toBe(first);
    expect(tokenizeLine('let x = 1', 'rust')).not.toBe(first);
    expect(tokenCache.size).toBe(2);
  });

  it('empties itself whole when the 4,002nd distinct line is stored', () => {
    for (let i = 0; i < 4001; i++) tokenizeLine(`x${i}`, 'typescript');
    expect(tokenCache.size).toBe(4001);
    tokenizeLine('the next one', 'typescript');
    expect(tokenCache.size).toBe(1);
  });
});

// Small seeded generator so a failure can be replayed.
function random(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const ALPHABET = [
  ...'abcXYZ_$09 \t"\'`\\/*#<>!-=:;,.{}[]()+%&|?^~eE\r',
  'if',
  'fn',
  'Self',
  'None',
  'nil',
  'true',
  '0x',
  '<!--',
  '-->',
  '/*',
  '*/',
  '//',
  'é',
  '😀',
  '\u2028',
];

describe('every token list rebuilds its line', () => {
  const languages = [...new Set([...Object.values(FILE_TYPES).map((t) => t.lang), ...MARKUP_LANGUAGES, 'ruby'])];

  it.each(languages)('%s', (language) => {
    const next = random(language.length * 7919);
    for (let n = 0; n < 400; n++) {
      let line = '';
      const length = Math.floor(next() * 40);
      for (let i = 0; i < length; i++) line += ALPHABET[Math.floor(next() * ALPHABET.length)];
      const tokens: Token[] = tokenizeLine(line, language);
      expect(tokens.map((t) => t.v).join('')).toBe(line);
      expect(tokens.every((t) => t.v.length > 0)).toBe(true);
    }
  });
});
