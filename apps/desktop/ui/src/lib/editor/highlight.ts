// A shallow line highlighter: one regular expression per language family, every line on its own.

export type TokenKind = 'com' | 'str' | 'num' | 'kw' | 'typ' | 'fn' | 'tag' | 'attr' | 'pun' | 'txt';

export interface Token {
  t: TokenKind;
  v: string;
}

export const TS_KEYWORDS: readonly string[] = [
  'if',
  'else',
  'for',
  'while',
  'do',
  'return',
  'break',
  'continue',
  'switch',
  'case',
  'default',
  'try',
  'catch',
  'finally',
  'throw',
  'new',
  'delete',
  'typeof',
  'instanceof',
  'in',
  'of',
  'void',
  'yield',
  'await',
  'async',
  'function',
  'class',
  'extends',
  'implements',
  'interface',
  'type',
  'enum',
  'const',
  'let',
  'var',
  'import',
  'export',
  'from',
  'as',
  'declare',
  'namespace',
  'public',
  'private',
  'protected',
  'readonly',
  'static',
  'abstract',
  'super',
  'this',
  'null',
  'undefined',
  'true',
  'false',
  'satisfies',
  'keyof',
  'infer',
];

export const RUST_KEYWORDS: readonly string[] = [
  'fn',
  'let',
  'mut',
  'const',
  'static',
  'struct',
  'enum',
  'trait',
  'impl',
  'for',
  'in',
  'while',
  'loop',
  'if',
  'else',
  'match',
  'return',
  'break',
  'continue',
  'use',
  'mod',
  'pub',
  'crate',
  'self',
  'Self',
  'super',
  'as',
  'where',
  'type',
  'dyn',
  'ref',
  'move',
  'unsafe',
  'async',
  'await',
  'box',
  'true',
  'false',
];

export const PYTHON_KEYWORDS: readonly string[] = [
  'def',
  'class',
  'return',
  'if',
  'elif',
  'else',
  'for',
  'while',
  'break',
  'continue',
  'pass',
  'import',
  'from',
  'as',
  'with',
  'try',
  'except',
  'finally',
  'raise',
  'lambda',
  'yield',
  'global',
  'nonlocal',
  'assert',
  'del',
  'in',
  'is',
  'not',
  'and',
  'or',
  'None',
  'True',
  'False',
  'async',
  'await',
  'match',
  'case',
];

export const GO_KEYWORDS: readonly string[] = [
  'func',
  'package',
  'import',
  'var',
  'const',
  'type',
  'struct',
  'interface',
  'map',
  'chan',
  'go',
  'defer',
  'return',
  'if',
  'else',
  'for',
  'range',
  'switch',
  'case',
  'default',
  'break',
  'continue',
  'fallthrough',
  'select',
  'nil',
  'true',
  'false',
];

export function keywordsFor(language: string): readonly string[] {
  switch (language) {
    case 'rust':
      return RUST_KEYWORDS;
    case 'python':
      return PYTHON_KEYWORDS;
    case 'go':
      return GO_KEYWORDS;
    default:
      return TS_KEYWORDS;
  }
}

export const MARKUP_LANGUAGES: readonly string[] = ['html', 'xml', 'svg', 'markup'];

export const TOKEN_COLORS: Readonly<Record<TokenKind, string>> = {
  com: 'var(--sx-com)',
  str: 'var(--sx-str)',
  num: 'var(--sx-num)',
  kw: 'var(--sx-kw)',
  typ: 'var(--sx-typ)',
  fn: 'var(--sx-fn)',
  tag: 'var(--sx-kw)',
  attr: 'var(--sx-typ)',
  pun: 'var(--sx-pun)',
  txt: 'var(--sx-txt)',
};

export const MAX_HIGHLIGHT_LINES = 4000;

// The closing quote must be on the same line; a backslash escapes any one character.
const quoted = (q: string) => `${q}(?:[^${q}\\\\]|\\\\[\\s\\S])*${q}`;
const DOUBLE_QUOTED = quoted('"');
const SINGLE_QUOTED = quoted("'");
const BACK_QUOTED = quoted('`');
const EXPONENT = '(?:[eE][+-]?\\d+)?';

type Alternative = [TokenKind, string];

const MARKUP_ALTERNATIVES: Alternative[] = [
  ['com', '<!--[\\s\\S]*?-->'],
  ['str', `${DOUBLE_QUOTED}|${SINGLE_QUOTED}`],
  ['tag', '<\\/?[A-Za-z][\\w:.-]*|\\/?>'],
  ['attr', '[A-Za-z_:][\\w:.-]*(?=\\s*=)'],
  ['pun', '[{}()[\\];,=]'],
];

const JSON_ALTERNATIVES: Alternative[] = [
  ['attr', `${DOUBLE_QUOTED}(?=\\s*:)`],
  ['str', DOUBLE_QUOTED],
  ['num', `\\b-?\\d+\\.?\\d*${EXPONENT}\\b`],
  ['kw', '\\b(?:true|false|null)\\b'],
  ['pun', '[{}[\\]:,]'],
];

const codeAlternatives = (keywords: readonly string[]): Alternative[] => [
  ['com', '\\/\\/[^\\n]*|#[^\\n]*|\\/\\*[\\s\\S]*?\\*\\/'],
  ['str', `${DOUBLE_QUOTED}|${SINGLE_QUOTED}|${BACK_QUOTED}`],
  ['num', `\\b0[xXbBoO][0-9a-fA-F_]+\\b|\\b\\d[\\d_]*\\.?[\\d_]*${EXPONENT}\\b`],
  ['kw', `\\b(?:${keywords.join('|')})\\b`],
  ['typ', '\\b[A-Z][A-Za-z0-9_]*\\b'],
  ['fn', '\\b[A-Za-z_$][\\w$]*(?=\\s*\\()'],
  ['pun', '[{}()[\\];,.:<>=+\\-*/%!&|?^~]'],
];

interface Family {
  pattern: RegExp;
  kinds: TokenKind[];
}

function familyAlternatives(language: string): Alternative[] {
  if (MARKUP_LANGUAGES.includes(language)) return MARKUP_ALTERNATIVES;
  if (language === 'json') return JSON_ALTERNATIVES;
  return codeAlternatives(keywordsFor(language));
}

// Compiled once per language; each alternative is one capture group, in the order they are tried.
const families = new Map<string, Family>();

function familyOf(language: string): Family {
  let family = families.get(language);
  if (!family) {
    const alternatives = familyAlternatives(language);
    family = {
      pattern: new RegExp(alternatives.map(([, source]) => `(${source})`).join('|'), 'g'),
      kinds: alternatives.map(([kind]) => kind),
    };
    families.set(language, family);
  }
  return family;
}

export function tokenPattern(language: string): RegExp {
  return familyOf(language).pattern;
}

export function tokenKinds(language: string): readonly TokenKind[] {
  return familyOf(language).kinds;
}

// Keyed by language, NUL and the line; emptied whole once it holds more than 4,000 entries.
export const tokenCache = new Map<string, Token[]>();
const TOKEN_CACHE_LIMIT = 4000;

function scan(line: string, language: string): Token[] {
  const { pattern, kinds } = familyOf(language);
  const tokens: Token[] = [];
  let pos = 0;
  pattern.lastIndex = 0;
  for (let m = pattern.exec(line); m !== null; m = pattern.exec(line)) {
    if (m[0].length === 0) {
      pattern.lastIndex = m.index + 1;
      continue;
    }
    if (m.index > pos) tokens.push({ t: 'txt', v: line.slice(pos, m.index) });
    const group = m.findIndex((g, i) => i > 0 && g !== undefined);
    tokens.push({ t: kinds[group - 1] ?? 'txt', v: m[0] });
    pos = m.index + m[0].length;
  }
  if (pos < line.length) tokens.push({ t: 'txt', v: line.slice(pos) });
  return tokens;
}

export function tokenizeLine(line: string, language: string): Token[] {
  if (line === '') return [];
  if (language === 'text' || language === 'markdown') return [{ t: 'txt', v: line }];
  const key = `${language}\0${line}`;
  const hit = tokenCache.get(key);
  if (hit) return hit;
  const tokens = scan(line, language);
  if (tokenCache.size > TOKEN_CACHE_LIMIT) tokenCache.clear();
  tokenCache.set(key, tokens);
  return tokens;
}
