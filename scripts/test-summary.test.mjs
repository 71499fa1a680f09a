// The closing line of `make test` against broken layers: each must give the line that tells the truth.
// The fixtures are real runner output (ctest over GoogleTest, Vitest's JSON report, node's JUnit), with
// their paths shortened.
import { strict as assert } from 'node:assert';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { summarise } from './test-summary.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.join(here, 'fixtures', 'test-summary');

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-summary-'));
}

// files: result file name -> fixture name, or { text } for a literal; exits: layer -> exit status;
// folders: fixture folders copied whole.
function resultsDir(files, exits, folders = []) {
  const dir = tempDir();
  for (const folder of folders) fs.cpSync(path.join(fixtures, folder), path.join(dir, folder), { recursive: true });
  for (const [name, source] of Object.entries(files)) {
    const text = typeof source === 'string' ? fs.readFileSync(path.join(fixtures, source), 'utf8') : source.text;
    fs.writeFileSync(path.join(dir, name), text);
  }
  for (const [layer, code] of Object.entries(exits)) fs.writeFileSync(path.join(dir, `${layer}.exit`), `${code}\n`);
  return dir;
}

const cases = [
  {
    what: 'a web file that throws on import and an error raised outside any test are failures',
    files: { 'web.json': 'web-broken-file.json', 'web-errors.json': 'web-broken-file-errors.json' },
    exits: { web: 1 },
    layers: ['web'],
    lines: ['web: 1 passed, 2 failed'],
    notes: [
      /a-throws\.test\.ts failed outside its tests: broken on import/,
      /unhandled error outside any test: Error: nobody waits/,
    ],
    last: '1 passed, 2 failed',
  },
  {
    what: 'GoogleTest skips and disabled cases are skips; a failure, a crash and a missing program are failures',
    files: { 'native.xml': 'native-mixed.xml' },
    exits: { native: 8 },
    layers: ['native'],
    lines: ['native: 1 passed, 3 failed, 2 skipped'],
    notes: [
      /failed: Probe\.Fails$/,
      /failed: Probe\.Crashes$/,
      /failed: Helper\.MissingProgram \(not run: Unable to find executable\)/,
      /skipped: Probe\.SkipsWithoutDisplay$/,
      /skipped: Probe\.Unfinished$/,
    ],
    last: '1 passed, 3 failed, 2 skipped',
  },
  {
    what: 'whole binaries in shards: their cases count, and a shard that crashed or failed at its end is a failure',
    files: { 'native.xml': 'native-shards.xml', 'native-thread.xml': 'native-shards-thread.xml' },
    folders: ['native-cases'],
    exits: { native: 1 },
    layers: ['native'],
    lines: ['native: 3 passed, 3 failed, 1 skipped'],
    notes: [
      /failed: probe_tests\.shard0 failed outside its tests \(no report of its cases/,
      /failed: Probe › Fails$/,
      /skipped: Probe › SkipsWithoutDisplay$/,
      /failed: thread: racy_tests\.shard0 failed outside its tests \(at its end/,
    ],
    last: '3 passed, 3 failed, 1 skipped',
  },
  {
    what: "a worker's late progress report is lateness, not a failure; other errors outside tests fail",
    files: {
      'web.json': 'web-skips.json',
      'web-errors.json': {
        text: JSON.stringify({
          unhandledErrors: [{ name: 'Error', message: '[vitest-worker]: Timeout calling "onTaskUpdate"' }],
        }),
      },
    },
    exits: { web: 1 },
    layers: ['web'],
    lines: ['web: 1 passed, 0 failed, 2 skipped'],
    notes: [/a late progress report of a worker, not a fault/],
    last: '1 passed, 0 failed, 2 skipped',
  },
  {
    what: 'skipped and to-do web cases are shown as skips',
    files: { 'web.json': 'web-skips.json', 'web-errors.json': { text: '{"unhandledErrors":[]}' } },
    exits: { web: 0 },
    layers: ['web'],
    lines: ['web: 1 passed, 0 failed, 2 skipped'],
    notes: [/skipped: .*c-skips\.test\.ts › is skipped/, /skipped: .*c-skips\.test\.ts › is to do/],
    last: '1 passed, 0 failed, 2 skipped',
  },
  {
    what: "node's runner: a failure, a skip and a to-do",
    files: { 'scripts.xml': 'scripts-mixed.xml' },
    exits: { scripts: 1 },
    layers: ['scripts'],
    lines: ['scripts: 1 passed, 1 failed, 2 skipped'],
    notes: [/failed: bad$/],
    last: '1 passed, 1 failed, 2 skipped',
  },
  {
    what: 'a layer that ran no tests is a failure of that layer, for every runner',
    files: {
      'native.xml': 'native-empty.xml',
      'web.json': 'web-empty.json',
      'e2e.json': { text: '{"passed":0,"failed":0}' },
    },
    exits: { native: 8, web: 1, e2e: 1 },
    layers: ['native', 'web', 'e2e'],
    lines: ['native: 0 passed, 1 failed', 'web: 0 passed, 1 failed', 'e2e: 0 passed, 1 failed'],
    notes: [/ran no tests; its runner exited with 8/, /ran no tests; its runner exited with 1/],
    last: '0 passed, 3 failed',
  },
  {
    what: 'a missing result file is a failure of that layer, and the others still count',
    files: { 'web.json': 'web-skips.json' },
    exits: { native: 1, web: 0, e2e: 2 },
    layers: ['native', 'web', 'e2e'],
    lines: ['native: 0 passed, 1 failed', 'web: 1 passed, 0 failed, 2 skipped', 'e2e: 0 passed, 1 failed'],
    notes: [
      /no results \(native\.xml is missing; its runner exited with 1\)/,
      /no results \(e2e\.json is missing; its runner exited with 2\)/,
    ],
    last: '1 passed, 2 failed, 2 skipped',
  },
  {
    what: 'a runner that fails with nothing failing, or leaves unreadable results, is a failure',
    files: { 'e2e.json': { text: '{"passed":3,"failed":0}' }, 'native.xml': { text: '' }, 'web.json': { text: '{' } },
    exits: { e2e: 1, native: 0 },
    layers: ['e2e', 'native', 'web'],
    lines: ['e2e: 3 passed, 1 failed', 'native: 0 passed, 1 failed', 'web: 0 passed, 1 failed'],
    notes: [/nothing in it failed, yet its runner exited with 1/, /ran no tests/, /unreadable results in web\.json/],
    last: '3 passed, 3 failed',
  },
  {
    what: 'end-to-end tests that never ran are named as not run and fail the layer',
    files: { 'e2e.json': { text: '{"passed":2,"failed":1,"notRun":["terminals › a","tray › b"]}' } },
    exits: { e2e: 1 },
    layers: ['e2e'],
    lines: ['e2e: 2 passed, 3 failed'],
    notes: [/failed: terminals › a \(not run\)$/, /failed: tray › b \(not run\)$/],
    last: '2 passed, 3 failed',
  },
  {
    what: 'a clean run ends with no skip count',
    files: { 'e2e.json': { text: '{"passed":5,"failed":0}' } },
    exits: { e2e: 0 },
    layers: ['e2e'],
    lines: ['e2e: 5 passed, 0 failed'],
    notes: [],
    last: '5 passed, 0 failed',
  },
];

describe('test summary over result files', () => {
  for (const c of cases) {
    it(c.what, () => {
      const dir = resultsDir(c.files, c.exits, c.folders);
      try {
        const { lines } = summarise(dir, c.layers);
        assert.deepEqual(lines.filter((l) => !l.startsWith(' ')).slice(0, -1), c.lines);
        for (const note of c.notes)
          assert.ok(
            lines.some((l) => l.startsWith('  ') && note.test(l)),
            `${note} in\n${lines.join('\n')}`,
          );
        assert.equal(lines.at(-1), c.last);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});

// The real script over real runners, in a build folder given as an absolute path.
describe('scripts/run-tests with an absolute BUILD_DIR', () => {
  const runTests = path.join(here, 'run-tests');
  const run = (build, args) => {
    const r = spawnSync(runTests, args, { env: { ...process.env, BUILD_DIR: build }, encoding: 'utf8' });
    return { status: r.status, lines: r.stdout.trimEnd().split('\n'), results: path.join(build, 'test-results') };
  };

  it('counts the web tests it ran, in that folder', () => {
    const build = tempDir();
    try {
      const r = run(build, ['web', 'src/lib/text/timeAgo.test.ts']);
      const report = JSON.parse(fs.readFileSync(path.join(r.results, 'web.json'), 'utf8'));
      assert.ok(report.numPassedTests > 0);
      assert.equal(r.lines.at(-2), `web: ${report.numPassedTests} passed, 0 failed`);
      assert.equal(r.lines.at(-1), `${report.numPassedTests} passed, 0 failed`);
      assert.equal(r.status, 0);
    } finally {
      fs.rmSync(build, { recursive: true, force: true });
    }
  });

  for (const [layer, file] of [
    ['native', 'native.xml'],
    ['e2e', 'e2e.json'],
  ]) {
    it(`reports the ${layer} layer as failed when nothing is built there`, () => {
      const build = tempDir();
      try {
        const r = run(build, [layer]);
        assert.ok(r.lines.includes(`${layer}: 0 passed, 1 failed`), r.lines.join('\n'));
        assert.ok(r.lines.some((l) => l.includes(`no results (${file} is missing`)));
        assert.equal(r.lines.at(-1), '0 passed, 1 failed');
        assert.equal(r.status, 1);
      } finally {
        fs.rmSync(build, { recursive: true, force: true });
      }
    });
  }
});
