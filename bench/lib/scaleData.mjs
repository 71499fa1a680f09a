// The inputs of the "ui at scale" group, made once under /tmp and kept while their recipe is
// unchanged: a repository with a 4.3 MB change beside a tiny one, a repository with 27,000 changes,
// a tiny repository, and a plain folder with a 20,000-entry folder, a 30,000-line file, a 5.8 MB
// file and a 2 MB file in one line beside tiny ones.
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { git } from './data.mjs';

const RECIPE = 'ui-scale v4';

const lines = (count, make) => Array.from({ length: count }, (_, i) => make(i)).join('\n') + '\n';

// A dump of 100,000 rows, every row then changed: 200,000 diff rows, about 4.3 MB of diff.
function makeDiffRepo(dir) {
  mkdirSync(dir, { recursive: true });
  git(dir, ['init', '-q', '-b', 'main']);
  writeFileSync(
    path.join(dir, 'dump.sql'),
    lines(100000, (i) => `(${i}, 'r${i}', 0)`),
  );
  writeFileSync(path.join(dir, 'tiny.txt'), 'one\ntwo\n');
  git(dir, ['add', '-A']);
  git(dir, ['commit', '-q', '-m', 'Initial']);
  writeFileSync(
    path.join(dir, 'dump.sql'),
    lines(100000, (i) => `(${i}, 'r${i}', 1)`),
  );
  writeFileSync(path.join(dir, 'tiny.txt'), 'one\nthree\n');
}

// 27,000 new files in 270 folders: one change row each.
function makeWideRepo(dir) {
  mkdirSync(dir, { recursive: true });
  git(dir, ['init', '-q', '-b', 'main']);
  for (let d = 0; d < 270; d++) {
    const sub = path.join(dir, `part${String(d).padStart(3, '0')}`);
    mkdirSync(sub);
    for (let f = 0; f < 100; f++) writeFileSync(path.join(sub, `item${f}.txt`), `${d} ${f}\n`);
  }
}

function makeTinyRepo(dir) {
  mkdirSync(dir, { recursive: true });
  git(dir, ['init', '-q', '-b', 'main']);
  writeFileSync(path.join(dir, 'a.txt'), 'one\n');
  git(dir, ['add', '-A']);
  git(dir, ['commit', '-q', '-m', 'Initial']);
  writeFileSync(path.join(dir, 'a.txt'), 'one\ntwo\n');
}

function makeFolder(dir) {
  const many = path.join(dir, 'many');
  mkdirSync(many, { recursive: true });
  for (let i = 0; i < 20000; i++) writeFileSync(path.join(many, `file-${i}.txt`), `${i}\n`);
  mkdirSync(path.join(dir, 'few'));
  for (const name of ['a.txt', 'b.txt', 'c.txt']) writeFileSync(path.join(dir, 'few', name), `${name}\n`);
  for (const [name, count] of [
    ['lines1k.ts', 1000],
    ['lines10k.ts', 10000],
    ['lines30k.ts', 30000],
  ]) {
    writeFileSync(
      path.join(dir, name),
      lines(count, (i) => `export const value${i} = compute(${i}); // item ${i % 97}`),
    );
  }
  // 5.8 MB: read_file answers its first 2 MiB.
  writeFileSync(
    path.join(dir, 'huge.log'),
    lines(140000, (i) => `${String(i).padStart(8, '0')} INFO request served in ${i % 997} ms ok`),
  );
  // The same 2 MB of script twice: as one minified line, and in 26,000 short lines.
  const statements = Array.from({ length: 26000 }, (_, i) => `var v${i}=f(${i},${i % 89});`.padEnd(76, ' '));
  writeFileSync(path.join(dir, 'oneline.min.js'), statements.join(''));
  writeFileSync(path.join(dir, 'shortlines.js'), statements.join('\n'));
  writeFileSync(
    path.join(dir, 'tiny.ts'),
    lines(10, (i) => `export const v${i} = ${i};`),
  );
}

export function scaleData(root = '/tmp/vorn-bench-data/ui') {
  const data = {
    diffRepo: path.join(root, 'diff'),
    wideRepo: path.join(root, 'wide'),
    tinyRepo: path.join(root, 'tiny'),
    folder: path.join(root, 'folder'),
  };
  const stamp = path.join(root, 'recipe');
  if (existsSync(stamp) && readFileSync(stamp, 'utf8') === RECIPE) return data;
  rmSync(root, { recursive: true, force: true });
  mkdirSync(root, { recursive: true });
  process.stderr.write(`bench: making the ui inputs under ${root} (once)\n`);
  makeDiffRepo(data.diffRepo);
  makeWideRepo(data.wideRepo);
  makeTinyRepo(data.tinyRepo);
  makeFolder(data.folder);
  writeFileSync(stamp, RECIPE);
  return data;
}
