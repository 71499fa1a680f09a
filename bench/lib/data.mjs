// The inputs of the benchmarks, made once under /tmp and kept while their recipe is unchanged:
// a repository of 50,000 files with 5,000 changes, a folder of 20,000 entries, a 2 MiB text file,
// 64 MiB of random bytes and 64 MiB of printable lines.
import { mkdirSync, writeFileSync, existsSync, readFileSync, rmSync, openSync, writeSync, closeSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

const RECIPE = 'v2 50000/5000 20000 2MiB 64MiB random+text';

export const STREAM_BYTES = 64 * 1024 * 1024;

// git with the bench's own identity, so commits do not depend on the machine's configuration
export function git(dir, args) {
  execFileSync('git', args, {
    cwd: dir,
    stdio: ['ignore', 'ignore', 'inherit'],
    env: {
      ...process.env,
      GIT_AUTHOR_NAME: 'Bench',
      GIT_AUTHOR_EMAIL: 'bench@localhost',
      GIT_COMMITTER_NAME: 'Bench',
      GIT_COMMITTER_EMAIL: 'bench@localhost',
    },
  });
}

// A line of source-like text; the repository's files and the 2 MiB file are made of them.
function line(i) {
  return `export const value${i} = compute(${i}, "${(i * 2654435761) >>> 0}"); // item ${i % 97}\n`;
}

function text(seed, lines) {
  let out = '';
  for (let i = 0; i < lines; i++) out += line(seed * 31 + i);
  return out;
}

function makeRepo(dir) {
  mkdirSync(dir, { recursive: true });
  git(dir, ['init', '-q', '-b', 'main']);
  const files = [];
  for (let d = 0; d < 500; d++) {
    const sub = path.join(dir, `pkg${String(d).padStart(3, '0')}`, 'src');
    mkdirSync(sub, { recursive: true });
    for (let f = 0; f < 100; f++) {
      const file = path.join(sub, `mod${String(f).padStart(2, '0')}.ts`);
      writeFileSync(file, text(d * 100 + f, 4));
      files.push(file);
    }
  }
  git(dir, ['add', '-A']);
  git(dir, ['commit', '-q', '-m', 'Initial tree']);
  // 5,000 changes spread over the tree: 3,500 edited, 1,000 edited and staged, 500 new.
  const pick = (i) => files[(i * 7919) % files.length];
  for (let i = 0; i < 4500; i++) writeFileSync(pick(i), text(i + 100000, 5));
  const staged = [];
  for (let i = 3500; i < 4500; i++) staged.push(path.relative(dir, pick(i)));
  for (let i = 0; i < staged.length; i += 200) git(dir, ['add', '--', ...staged.slice(i, i + 200)]);
  for (let i = 0; i < 500; i++) {
    const sub = path.join(dir, `pkg${String(i % 500).padStart(3, '0')}`, 'new');
    mkdirSync(sub, { recursive: true });
    writeFileSync(path.join(sub, `added${i}.ts`), text(i + 200000, 3));
  }
}

function makeWide(dir) {
  mkdirSync(dir, { recursive: true });
  for (let i = 0; i < 20000; i++) {
    const name = i % 10 === 0 ? `Dir_${i}` : `file-${(i * 40503) % 100003}.txt`;
    if (i % 10 === 0) mkdirSync(path.join(dir, name));
    else writeFileSync(path.join(dir, name), line(i));
  }
}

function makeBigFile(file) {
  mkdirSync(path.dirname(file), { recursive: true });
  let out = '';
  for (let i = 0; out.length < 2 * 1024 * 1024; i++) out += line(i);
  writeFileSync(file, out.slice(0, 2 * 1024 * 1024));
}

function makeStream(file) {
  const fd = openSync(file, 'w');
  for (let left = STREAM_BYTES; left > 0; left -= 1 << 20) writeSync(fd, randomBytes(1 << 20));
  closeSync(fd);
}

// Printable lines such as a build or a test run prints, with a colour sequence now and then.
function makeTextStream(file) {
  let block = '';
  for (let i = 0; block.length < 1 << 20; i++) {
    block += i % 17 === 0 ? `\x1b[32mok\x1b[0m ` : '';
    block += `${String(i).padStart(7, '0')} src/pkg${i % 500}/mod${i % 100}.ts: compiled in ${(i * 37) % 1000} ms\n`;
  }
  const chunk = Buffer.from(block.slice(0, 1 << 20), 'latin1');
  const fd = openSync(file, 'w');
  for (let left = STREAM_BYTES; left > 0; left -= chunk.length) writeSync(fd, chunk);
  closeSync(fd);
}

// Paths of the inputs; makes them when missing or of another recipe.
export function benchData(root = '/tmp/vorn-bench-data') {
  const data = {
    root,
    repo: path.join(root, 'repo'),
    wide: path.join(root, 'wide'),
    fileRoot: path.join(root, 'file'),
    fileRel: 'large.ts',
    stream: path.join(root, 'stream.bin'),
    textStream: path.join(root, 'stream.txt'),
  };
  const stamp = path.join(root, 'recipe');
  if (existsSync(stamp) && readFileSync(stamp, 'utf8') === RECIPE) return data;
  rmSync(root, { recursive: true, force: true });
  mkdirSync(root, { recursive: true });
  process.stderr.write('bench: making the inputs under ' + root + ' (once)\n');
  makeRepo(data.repo);
  makeWide(data.wide);
  makeBigFile(path.join(data.fileRoot, data.fileRel));
  makeStream(data.stream);
  makeTextStream(data.textStream);
  writeFileSync(stamp, RECIPE);
  return data;
}
