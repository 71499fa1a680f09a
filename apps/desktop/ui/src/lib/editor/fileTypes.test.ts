import { describe, expect, it } from 'vitest';
import { DEFAULT_FILE_TYPE, fileTypeOf, isImagePath } from './fileTypes';

describe('fileTypeOf', () => {
  it.each([
    ['Makefile', 'MK', '#8a929e', 'text'],
    ['README.md', 'MD', '#4b9fff', 'markdown'],
    ['src/README.md', 'MD', '#7f8b99', 'markdown'],
    ['Dockerfile', 'DKR', '#4b9fff', 'text'],
    ['package.json', '{ }', '#cb3837', 'json'],
    ['tsconfig.json', '{ }', '#e8c34a', 'json'],
    ['notes.MDX', 'MDX', '#7f8b99', 'markdown'],
    ['App.TSX', 'TSX', '#4b9fff', 'tsx'],
    ['logo.jpeg', 'IMG', '#b47ae0', 'binary'],
    ['Cargo.lock', 'LCK', '#6a6a72', 'text'],
    ['.env.example', 'ENV', '#8a929e', 'text'],
  ])('%s is %s in %s (%s)', (name, label, color, lang) => {
    expect(fileTypeOf(name)).toEqual({ label, color, lang });
  });

  it.each(['archive.tar.gz', '.env.local', 'LICENSE', 'file.', 'odd.constructor', 'x.__proto__'])(
    '%s gets the default type',
    (name) => {
      expect(fileTypeOf(name)).toBe(DEFAULT_FILE_TYPE);
    },
  );
});

it.each([
  ['a/b/logo.PNG', true],
  ['icon.svg', true],
  ['favicon.ico', true],
  ['notes.md', false],
  ['png', false],
  ['dir.png/file', false],
])('isImagePath(%s) is %s', (path, expected) => {
  expect(isImagePath(path)).toBe(expected);
});
