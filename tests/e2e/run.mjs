#!/usr/bin/env node
// Runs every scenario of tests/e2e/scenarios against the built program.
//   node tests/e2e/run.mjs [--summary FILE] [--jobs N] [filter...]
// A filter keeps the tests whose "file › name" contains it. BUILD_DIR picks the build (default build).
import { readdirSync, mkdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { availableParallelism } from 'node:os';
import { Sandbox } from './lib/sandbox.mjs';
import { Failure } from './lib/expect.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const buildDir = path.resolve(root, process.env.BUILD_DIR ?? 'build');
const binary = path.join(buildDir, 'bin', 'vorn');
const outputRoot = path.join(buildDir, 'e2e');
// A test's bound guards a hang only: a loaded machine may take several times the idle time (with every
// core busy beside other builds, tests of one to two minutes here took over three), so a test's own
// `timeout` can raise it but never lower it; the suite as a whole has no deadline.
const TEST_TIMEOUT_MS = 300000;

function parseArgs(argv) {
  const options = {
    summary: null,
    jobs: Math.max(1, Math.min(3, Math.floor(availableParallelism() / 2))),
    filters: [],
  };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--summary') options.summary = argv[++i];
    else if (argv[i] === '--jobs') options.jobs = Math.max(1, Number(argv[++i]) || 1);
    else options.filters.push(argv[i]);
  }
  return options;
}

async function loadTests(filters) {
  const dir = path.join(here, 'scenarios');
  const tests = [];
  for (const file of readdirSync(dir)
    .filter((f) => f.endsWith('.mjs'))
    .sort()) {
    const scenario = await import(pathToFileURL(path.join(dir, file)).href);
    const group = file.replace(/\.mjs$/, '');
    for (const test of scenario.tests ?? []) {
      const title = `${group} › ${test.name}`;
      if (filters.length && !filters.some((f) => title.includes(f))) continue;
      tests.push({ ...test, group, title, slug: `${group}/${slugify(test.name)}` });
    }
  }
  return tests;
}

function slugify(text) {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '')
    .slice(0, 60);
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(
      () => reject(new Failure(`${what} did not finish`, `done within ${ms} ms`, 'still running')),
      ms,
    );
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function runTest(test) {
  const outputDir = path.join(outputRoot, test.slug);
  const lines = [];
  const started = Date.now();
  let sandbox;
  let failed = null;
  try {
    sandbox = new Sandbox({ binary, outputDir, name: test.title });
    test.sandbox = sandbox;
    await sandbox.start();
    await withTimeout(Promise.resolve(test.run(sandbox)), Math.max(test.timeout ?? 0, TEST_TIMEOUT_MS), test.title);
  } catch (error) {
    failed = error;
  }
  if (failed && sandbox) {
    mkdirSync(outputDir, { recursive: true });
    const file = path.join(outputDir, 'failure.png');
    const app = [...sandbox.apps].reverse().find((a) => !a.closed) ?? sandbox.apps.at(-1);
    try {
      if (app) await app.failureShot(file);
      else {
        const { grabScreen } = await import('./lib/x11.mjs');
        await grabScreen(sandbox.display, file);
      }
      failed.screenshot = file;
    } catch (error) {
      failed.screenshot = `none (${error.message})`;
    }
  }
  if (sandbox) {
    try {
      const stragglers = await sandbox.stop();
      if (stragglers.length && !failed && !test.allowStragglers) {
        failed = new Failure('every process of the scenario ends with it', 'no process left', stragglers.join('; '));
        failed.screenshot = 'none (after the scenario)';
      }
    } catch (error) {
      failed ??= error;
    }
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (!failed) {
    lines.push(`  ok    ${test.title} (${seconds}s)`);
  } else {
    lines.push(`  FAIL  ${test.title} (${seconds}s)`);
    lines.push(`        ${failed.message}`);
    if (failed instanceof Failure) {
      lines.push(`        expected: ${failed.expected}`);
      lines.push(`        seen:     ${failed.seen}`);
    } else if (failed.stack) {
      lines.push(
        ...failed.stack
          .split('\n')
          .slice(1, 6)
          .map((l) => `        ${l.trim()}`),
      );
    }
    lines.push(`        screenshot: ${failed.screenshot ?? 'none'}`);
  }
  console.log(lines.join('\n'));
  return !failed;
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  if (!existsSync(binary)) {
    console.error(`e2e: no program at ${binary}; build it first (make build)`);
    process.exit(2);
  }
  const tests = await loadTests(options.filters);
  rmSync(outputRoot, { recursive: true, force: true });
  mkdirSync(outputRoot, { recursive: true });
  console.log(`e2e: ${tests.length} tests against ${binary}, ${options.jobs} at a time; screenshots in ${outputRoot}`);

  let passed = 0;
  let failed = 0;
  const queue = [...tests];
  const running = new Set();
  const writeSummary = () => {
    // What never finished is reported as not run, apart from what failed.
    const notRun = [...running, ...queue].map((t) => t.title);
    console.log(`e2e: ${passed} passed, ${failed} failed${notRun.length ? `, ${notRun.length} not run` : ''}`);
    for (const title of notRun) console.log(`  NOT RUN  ${title}`);
    if (options.summary) {
      mkdirSync(path.dirname(path.resolve(options.summary)), { recursive: true });
      writeFileSync(options.summary, JSON.stringify({ passed, failed, notRun }));
    }
    return notRun.length;
  };
  // Stopped from outside (Ctrl+C, a CI job's end): say which tests did not run, then end.
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, async () => {
      console.log(`e2e: stopped by ${signal}`);
      writeSummary();
      await Promise.allSettled([...running].map((t) => t.sandbox?.stop()));
      process.exit(1);
    });
  }
  const worker = async () => {
    for (let test = queue.shift(); test; test = queue.shift()) {
      running.add(test);
      if (await runTest(test)) passed++;
      else failed++;
      running.delete(test);
    }
  };
  await Promise.all(Array.from({ length: options.jobs }, worker));

  const notRun = writeSummary();
  process.exit(failed > 0 || notRun > 0 || tests.length === 0 ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
