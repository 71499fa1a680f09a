// Adds up the layers' result files: one line per layer, then "N passed, N failed" (", N skipped" when any).
//   node scripts/test-summary.mjs DIR LAYER...
// Each layer's runner leaves its results in DIR (see `layers`) and its exit status in DIR/<layer>.exit.
// A layer with no results, with no tests, or whose runner failed while nothing in it failed counts as one
// failure of that layer, so a layer can never drop out of the closing line unnoticed.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const layers = {
  scripts: { file: 'scripts.xml', read: readJunit },
  native: { file: 'native.xml', read: readNative },
  web: { file: 'web.json', read: readVitest },
  e2e: { file: 'e2e.json', read: readEndToEnd },
};

function counts() {
  return { passed: 0, failed: 0, skipped: 0, failures: [], skips: [], notes: [] };
}

function attribute(attrs, name) {
  const m = new RegExp(`\\s${name}="([^"]*)"`).exec(attrs);
  return m ? unescapeXml(m[1]) : undefined;
}

function unescapeXml(text) {
  return text.replace(/&(lt|gt|quot|apos|amp);/g, (_, e) => ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[e]);
}

const TESTCASE = /<testcase\b((?:\s+[\w:.-]+="[^"]*")*)\s*(?:\/>|>([\s\S]*?)<\/testcase>)/g;

// JUnit XML as ctest and node's test runner write it. ctest marks each case with status: "run", "fail",
// "disabled", or "notrun", which is a skip only when the test asked for it (GTEST_SKIP through
// SKIP_REGULAR_EXPRESSION, or SKIP_RETURN_CODE) and a failure otherwise (a missing executable, a failed
// fixture). Node's runner has no status and marks cases with <failure> or <skipped>.
function readJunit(text) {
  const c = counts();
  for (const m of text.matchAll(TESTCASE)) {
    const attrs = m[1];
    const body = m[2] ?? '';
    const classname = attribute(attrs, 'classname');
    const name = attribute(attrs, 'name') ?? '?';
    const title = classname && classname !== name && classname !== 'test' ? `${classname} › ${name}` : name;
    const status = attribute(attrs, 'status');
    const skipMessage = /<skipped\b[^>]*?message="([^"]*)"/.exec(body)?.[1];
    if (status === 'fail' || /<(failure|error)\b/.test(body)) {
      c.failed++;
      c.failures.push(title);
    } else if (status === 'notrun') {
      if (skipMessage?.startsWith('SKIP_')) {
        c.skipped++;
        c.skips.push(title);
      } else {
        c.failed++;
        c.failures.push(`${title} (not run: ${unescapeXml(skipMessage ?? 'no reason given')})`);
      }
    } else if (status === 'disabled' || /<skipped\b/.test(body)) {
      c.skipped++;
      c.skips.push(title);
    } else {
      c.passed++;
    }
  }
  return c;
}

// ctest's JUnit of the native builds: native.xml (the sanitize build) and, when there, native-thread.xml
// (the ThreadSanitizer build). A case named <executable>.shard<N> ran a share of a whole test binary; its
// test cases come from GoogleTest's own report, native-cases/<build>/<executable>-<N>.xml, and a shard
// that failed with no failed case in that report (a crash, a sanitizer's report at exit, no report at
// all) is one failure of its own. Other cases are tests run alone, taken as they are.
function readNative(text, dir) {
  const c = counts();
  const builds = [{ name: 'sanitize', text, prefix: '' }];
  const thread = path.join(dir, 'native-thread.xml');
  if (fs.existsSync(thread)) builds.push({ name: 'thread', text: fs.readFileSync(thread, 'utf8'), prefix: 'thread: ' });
  for (const build of builds) {
    for (const m of build.text.matchAll(TESTCASE)) {
      const name = attribute(m[1], 'name') ?? '?';
      const shard = /^(.+)\.shard(\d+)$/.exec(name);
      let part;
      if (!shard) part = readJunit(m[0]);
      else {
        const cases = path.join(dir, 'native-cases', build.name, `${shard[1]}-${shard[2]}.xml`);
        part = fs.existsSync(cases) ? readJunit(fs.readFileSync(cases, 'utf8')) : counts();
        if (readJunit(m[0]).failed > 0 && part.failed === 0) {
          part.failed++;
          part.failures.push(
            `${name} failed outside its tests (${fs.existsSync(cases) ? 'at its end' : 'no report of its cases'}; see its output above)`,
          );
        }
      }
      c.passed += part.passed;
      c.failed += part.failed;
      c.skipped += part.skipped;
      c.failures.push(...part.failures.map((f) => build.prefix + f));
      c.skips.push(...part.skips.map((f) => build.prefix + f));
    }
  }
  return c;
}

const LATE_PROGRESS = /^\[vitest-worker\]: Timeout calling "onTaskUpdate"/;

// Vitest's JSON report. A file that fails outside its tests (it throws on import, a hook fails) shows only
// as a failed entry of testResults with no failed test in it; errors raised outside any test are not in
// this report at all and come from web-errors.json, written by scripts/vitest-unhandled.mjs.
function readVitest(text, dir) {
  const r = JSON.parse(text);
  if (typeof r.numPassedTests !== 'number' || !Array.isArray(r.testResults))
    throw new Error('not a Vitest JSON report');
  const c = counts();
  c.passed = r.numPassedTests;
  c.failed = r.numFailedTests ?? 0;
  c.skipped = (r.numPendingTests ?? 0) + (r.numTodoTests ?? 0);
  const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../apps/desktop/ui');
  for (const file of r.testResults) {
    const tests = file.assertionResults ?? [];
    const where = path.relative(uiRoot, file.name ?? '?');
    for (const t of tests) {
      if (t.status === 'failed') c.failures.push(`${where} › ${t.fullName}`);
      if (t.status === 'skipped' || t.status === 'pending' || t.status === 'todo')
        c.skips.push(`${where} › ${t.fullName}`);
    }
    if (file.status === 'failed' && !tests.some((t) => t.status === 'failed')) {
      c.failed++;
      c.failures.push(`${where} failed outside its tests: ${firstLine(file.message) || 'no message'}`);
    }
  }
  // A failed suite is always inside a failed file, so the entries above cover it; this only guards a
  // report whose entries say less than its totals.
  if ((r.numFailedTestSuites ?? 0) > 0 && c.failed === 0) {
    c.failed++;
    c.failures.push(`${r.numFailedTestSuites} failed suite(s) with no failed test or file`);
  }
  const errorsFile = path.join(dir, 'web-errors.json');
  if (fs.existsSync(errorsFile)) {
    for (const e of JSON.parse(fs.readFileSync(errorsFile, 'utf8')).unhandledErrors ?? []) {
      // A worker busy past Vitest's fixed minute gives up on a progress report to the main process;
      // on a loaded machine that is lateness, and the report above still holds every test's result.
      if (LATE_PROGRESS.test(e.message ?? '') && r.numTotalTests === c.passed + c.failed + c.skipped) {
        c.notes.push(`a late progress report of a worker, not a fault: ${firstLine(e.message)}`);
        // Vitest exits with 1 for it.
        c.exitExplained = true;
        continue;
      }
      c.failed++;
      c.failures.push(`unhandled error outside any test: ${e.name}: ${firstLine(e.message)}`);
    }
  }
  return c;
}

// tests/e2e/run.mjs --summary: {"passed": N, "failed": N, "notRun": [title...]}. A test that never ran
// is neither passed nor failed by itself, but the layer is not whole: each counts as a failure, named so.
function readEndToEnd(text) {
  const r = JSON.parse(text);
  if (typeof r.passed !== 'number' || typeof r.failed !== 'number') throw new Error('not an end-to-end summary');
  const c = counts();
  c.passed = r.passed;
  c.failed = r.failed;
  c.skipped = r.skipped ?? 0;
  for (const title of r.notRun ?? []) {
    c.failed++;
    c.failures.push(`${title} (not run)`);
  }
  return c;
}

function firstLine(text) {
  return String(text ?? '')
    .split('\n')[0]
    .trim();
}

function readExit(dir, layer) {
  const file = path.join(dir, `${layer}.exit`);
  if (!fs.existsSync(file)) return undefined;
  const code = Number(fs.readFileSync(file, 'utf8').trim());
  return Number.isNaN(code) ? undefined : code;
}

// One layer's counts, with a failure of its own when its results cannot be trusted.
export function summariseLayer(dir, layer) {
  const spec = layers[layer];
  if (!spec) throw new Error(`unknown layer ${layer}`);
  const exit = readExit(dir, layer);
  const exited = exit === undefined ? '' : `; its runner exited with ${exit}`;
  const file = path.join(dir, spec.file);
  let c;
  if (!fs.existsSync(file)) {
    c = counts();
    c.failed = 1;
    c.notes.push(`no results (${spec.file} is missing${exited})`);
    return c;
  }
  try {
    c = spec.read(fs.readFileSync(file, 'utf8'), dir);
  } catch (error) {
    c = counts();
    c.failed = 1;
    c.notes.push(`unreadable results in ${spec.file}: ${error.message}`);
    return c;
  }
  if (c.passed + c.failed + c.skipped === 0) {
    c.failed = 1;
    c.notes.push(`ran no tests${exited}`);
  } else if (exit !== undefined && exit !== 0 && c.failed === 0 && !c.exitExplained) {
    c.failed = 1;
    c.notes.push(`nothing in it failed, yet its runner exited with ${exit}`);
  }
  return c;
}

export function summarise(dir, names) {
  const lines = [];
  const total = { passed: 0, failed: 0, skipped: 0 };
  for (const layer of names) {
    const c = summariseLayer(dir, layer);
    lines.push(`${layer}: ${countLine(c)}`);
    for (const note of c.notes) lines.push(`  ${note}`);
    for (const f of c.failures) lines.push(`  failed: ${f}`);
    for (const s of c.skips) lines.push(`  skipped: ${s}`);
    total.passed += c.passed;
    total.failed += c.failed;
    total.skipped += c.skipped;
  }
  lines.push(countLine(total));
  return { ...total, lines };
}

function countLine({ passed, failed, skipped }) {
  return `${passed} passed, ${failed} failed${skipped > 0 ? `, ${skipped} skipped` : ''}`;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, ...names] = process.argv.slice(2);
  if (!dir || names.length === 0) {
    console.error('usage: test-summary.mjs DIR LAYER...');
    process.exit(2);
  }
  const result = summarise(dir, names);
  console.log(result.lines.join('\n'));
  process.exit(result.failed > 0 ? 1 : 0);
}
