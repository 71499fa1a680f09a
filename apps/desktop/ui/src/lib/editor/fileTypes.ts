// The badge label, badge colour and highlighting language of a file, chosen from its name.

export interface FileType {
  label: string;
  color: string;
  lang: string;
}

const type = (label: string, color: string, lang: string): FileType => ({ label, color, lang });

const TS_FILE = type('TS', '#4b9fff', 'typescript');
const JS_FILE = type('JS', '#e8c34a', 'javascript');
const SH_FILE = type('SH', '#8a929e', 'shell');
const YML_FILE = type('YML', '#c96ac9', 'yaml');
const IMAGE_FILE = type('IMG', '#b47ae0', 'binary');

export const FILE_TYPES: Readonly<Record<string, FileType>> = {
  ts: TS_FILE,
  mts: TS_FILE,
  cts: TS_FILE,
  tsx: type('TSX', '#4b9fff', 'tsx'),
  js: JS_FILE,
  mjs: JS_FILE,
  cjs: JS_FILE,
  jsx: type('JSX', '#e8c34a', 'jsx'),
  rs: type('RS', '#e08a4b', 'rust'),
  py: type('PY', '#4bc07a', 'python'),
  go: type('GO', '#3fc7d6', 'go'),
  rb: type('RB', '#e05a5a', 'ruby'),
  java: type('JV', '#e08a4b', 'java'),
  php: type('PHP', '#8a7ae0', 'php'),
  sh: SH_FILE,
  bash: SH_FILE,
  zsh: SH_FILE,
  json: type('{ }', '#e8c34a', 'json'),
  toml: type('TOM', '#a88a6a', 'toml'),
  yml: YML_FILE,
  yaml: YML_FILE,
  md: type('MD', '#7f8b99', 'markdown'),
  mdx: type('MDX', '#7f8b99', 'markdown'),
  css: type('CSS', '#5b8ce0', 'css'),
  scss: type('SCS', '#e05a9a', 'css'),
  html: type('HTM', '#e07a4b', 'html'),
  svg: type('SVG', '#b47ae0', 'svg'),
  xml: type('XML', '#b47ae0', 'xml'),
  sql: type('SQL', '#4bc0b8', 'sql'),
  lock: type('LCK', '#6a6a72', 'text'),
  png: IMAGE_FILE,
  jpg: IMAGE_FILE,
  jpeg: IMAGE_FILE,
  gif: IMAGE_FILE,
  webp: IMAGE_FILE,
  ico: IMAGE_FILE,
};

// Whole names win over extensions.
export const FILE_NAME_TYPES: Readonly<Record<string, FileType>> = {
  'package.json': type('{ }', '#cb3837', 'json'),
  'cargo.toml': type('TOM', '#e08a4b', 'toml'),
  dockerfile: type('DKR', '#4b9fff', 'text'),
  makefile: type('MK', '#8a929e', 'text'),
  'readme.md': type('MD', '#4b9fff', 'markdown'),
  'claude.md': type('MD', '#e08a4b', 'markdown'),
  'agents.md': type('MD', '#e08a4b', 'markdown'),
  '.gitignore': type('GIT', '#e05a5a', 'text'),
  '.env': type('ENV', '#e8c34a', 'text'),
  '.env.example': type('ENV', '#8a929e', 'text'),
};

export const DEFAULT_FILE_TYPE: FileType = type('•', '#6a6a72', 'text');

export const IMAGE_EXTENSIONS: readonly string[] = ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'ico'];

const own = (table: Readonly<Record<string, FileType>>, key: string): FileType | undefined =>
  Object.hasOwn(table, key) ? table[key] : undefined;

// A path only matches the whole-name table as a whole, so it falls back to its extension.
export function fileTypeOf(name: string): FileType {
  const lower = name.toLowerCase();
  const whole = own(FILE_NAME_TYPES, lower);
  if (whole) return whole;
  const dot = lower.lastIndexOf('.');
  if (dot < 0) return DEFAULT_FILE_TYPE;
  return own(FILE_TYPES, lower.slice(dot + 1)) ?? DEFAULT_FILE_TYPE;
}

export function isImagePath(path: string): boolean {
  const dot = path.lastIndexOf('.');
  if (dot < 0) return false;
  return IMAGE_EXTENSIONS.includes(path.slice(dot + 1).toLowerCase());
}
