// Every benchmark in one run, each figure beside its reference measured in the same run; prints the
// table and writes bench/results.md. Started by bench/run (make bench) with --build <build folder>.
import { readFileSync, writeFileSync, readdirSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir, cpus, totalmem, loadavg } from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { Sandbox } from '../tests/e2e/lib/sandbox.mjs';
import { sleep } from '../tests/e2e/lib/processes.mjs';
import { benchData } from './lib/data.mjs';
import { runJson, rate, mib, median } from './lib/figures.mjs';
import { loadXterm, stream, startFeed, stopFeed } from './lib/page.mjs';
import { activateTrayIcon } from '../tests/e2e/lib/tray.mjs';
import { programFootprint, programPss } from '../tests/e2e/lib/usage.mjs';
import { idleCost } from './lib/idle.mjs';
import { inPage } from './lib/inPage.mjs';
import { scaleData } from './lib/scaleData.mjs';
import { uiAtScale } from './lib/uiScale.mjs';
import { hiddenTerminals, keptEmulators, showHistory } from './lib/terminals.mjs';
import { echoAfterReturn, heldCommands } from './lib/waits.mjs';
import {
  FLOOD_AGENT,
  FLOOD_LINE,
  floodAndInterrupt,
  memoryTrendMib,
  openScriptedSession,
  sampleMemory,
} from '../tests/e2e/lib/flood.mjs';
import { HOST, waitForTerminal } from '../tests/e2e/lib/terminal.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '..');
const build = path.resolve(process.argv[process.argv.indexOf('--build') + 1] ?? path.join(root, 'build'));
const tools = path.join(build, 'bench');
// --only 1,7 runs those groups of the table; --env KEY=VALUE (repeatable) goes to every program run.
const argValues = (name) =>
  process.argv.flatMap((a, i) => (a === name && process.argv[i + 1] ? [process.argv[i + 1]] : []));
const only = new Set(argValues('--only').flatMap((v) => v.split(',')));
const wanted = (group) => only.size === 0 || only.has(String(group));
const launchEnv = Object.fromEntries(
  argValues('--env').map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]),
);
const binary = path.join(build, 'bin/vorn');
const ui = path.join(root, 'apps/desktop/ui');
const dist = path.join(root, 'apps/desktop/dist');
// The page's dark background (--bg of the stylesheet), which its first frame paints.
const PAGE_BACKGROUND = '0b0c0f';

const rows = [];
const notes = [];
const log = (text) => process.stderr.write(`bench: ${text}\n`);
const fmt = (x, digits = 1) => (x === null || x === undefined || Number.isNaN(x) ? '—' : x.toFixed(digits));

function row(group, figure, value, reference, refValue, ratio, target, met) {
  rows.push({ group, figure, value, reference, refValue, ratio, target, met });
}

function machine() {
  const cpu = cpus()[0]?.model ?? 'unknown';
  const os = existsSync('/etc/debian_version')
    ? `Debian ${readFileSync('/etc/debian_version', 'utf8').trim()}`
    : 'Linux';
  let webkit = '?';
  try {
    webkit = execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
  } catch {
    // unknown
  }
  const kernel = readFileSync('/proc/sys/kernel/osrelease', 'utf8').trim();
  return `${cpu}, ${cpus().length} cores, ${Math.round(totalmem() / 2 ** 30)} GiB; ${os}, kernel ${kernel}; WebKitGTK ${webkit}; git ${execFileSync('git', ['--version'], { encoding: 'utf8' }).trim().replace('git version ', '')}; node ${process.version}`;
}

function nativeCommands(data) {
  log('native commands');
  const figures = runJson(path.join(tools, 'command_bench'), [data.repo, data.wide, data.fileRoot, data.fileRel, '15']);
  const by = Object.fromEntries(figures.map((f) => [f.id, f]));
  const g = by.git_status;
  row(
    '5 native',
    `git_status, 50,000 files (${g.note})`,
    `${fmt(g.ms)} ms`,
    'git status --porcelain=v2 alone',
    `${fmt(g.ref_ms)} ms`,
    g.ms / g.ref_ms,
    '≤ 1.05',
    g.ms / g.ref_ms <= 1.05,
  );
  const l = by.list_dir;
  row(
    '5 native',
    `list_dir, ${l.note}`,
    `${fmt(l.ms)} ms`,
    'readdir + lstat per entry',
    `${fmt(l.ref_ms)} ms`,
    l.ms / l.ref_ms,
    '—',
    null,
  );
  const r = by.read_file;
  row(
    '5 native',
    `read_file, 2 MiB (${r.note})`,
    `${fmt(r.ms, 2)} ms`,
    'open + read',
    `${fmt(r.ref_ms, 2)} ms`,
    r.ms / r.ref_ms,
    '—',
    null,
  );
}

function ptyFloors(data) {
  log('pty floor');
  const floors = {};
  for (const [kind, file] of [
    ['random', data.stream],
    ['text', data.textStream],
  ]) {
    const [f] = runJson(path.join(tools, 'pty_floor'), [file, '3']);
    floors[kind] = rate(f.bytes, f.ms);
  }
  return floors;
}

function bundle() {
  log('bundle');
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const src = /<script[^>]*src="\/(assets\/[^"]+\.js)"/.exec(html)?.[1];
  const script = readFileSync(path.join(dist, src));
  // As desk-embed stores it: Brotli at its default (highest) quality and window.
  const stored = zlib.brotliCompressSync(script, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 22 },
  }).length;
  const budget = 209696;
  row(
    '6 bundle',
    `script as stored (Brotli), ${Math.round(script.length / 1024)} KiB decoded`,
    `${Math.round(stored / 1024)} KiB`,
    'size budget for the stored script',
    `${Math.round(budget / 1024)} KiB`,
    stored / budget,
    '—',
    null,
  );
  const libs = [
    path.join(ui, 'node_modules/react-dom/cjs/react-dom-client.production.js'),
    path.join(ui, 'node_modules/@xterm/xterm/lib/xterm.mjs'),
  ].filter(existsSync);
  const [own] = runJson(path.join(tools, 'js_parse'), ['9', path.join(dist, src)]);
  const [ref] = runJson(path.join(tools, 'js_parse'), ['9', ...libs]);
  row(
    '6 bundle',
    'full parse in JavaScriptCore',
    `${fmt(own.ms)} ms`,
    `react-dom + xterm.js alone (${Math.round(ref.bytes / 1024)} KiB)`,
    `${fmt(ref.ms)} ms`,
    own.ms / ref.ms,
    '—',
    null,
  );
}

function dropCaches() {
  try {
    execFileSync('sync');
    writeFileSync('/proc/sys/vm/drop_caches', '3');
    return true;
  } catch {
    return false;
  }
}

function startUp(sandbox) {
  log('start-up');
  const launch = (extraEnv) => {
    const out = runJson(path.join(tools, 'first_paint'), ['20000', PAGE_BACKGROUND, binary], {
      env: sandbox.env({ ...launchEnv, ...extraEnv }),
    });
    return out[0].painted_ms;
  };
  // Cold: empty web data and cache folders, and the file cache dropped when this user may.
  const fresh = mkdtempSync(path.join(tmpdir(), 'vorn-bench-cold-'));
  const dropped = dropCaches();
  const cold = launch({ XDG_DATA_HOME: path.join(fresh, 'data'), XDG_CACHE_HOME: path.join(fresh, 'cache') });
  rmSync(fresh, { recursive: true, force: true });
  launch({}); // fills the sandbox's own caches
  const warm = median([1, 2, 3, 4, 5].map(() => launch({})));
  row(
    '3 start-up',
    'exec to first painted frame, warm (median of 5)',
    `${fmt(warm, 0)} ms`,
    'cold start',
    `${fmt(cold, 0)} ms`,
    warm / cold,
    '< 500 ms',
    warm < 500,
  );
  if (!dropped)
    notes.push(
      'Cold start-up: the file cache could not be dropped here, so "cold" means empty web data and cache folders only.',
    );
}

function replyFloor(sandbox) {
  log('round-trip floor (bare web view)');
  const [r] = runJson(path.join(tools, 'reply_floor'), [path.join(here, 'lib/roundtrip.js'), '10000'], {
    env: sandbox.env(),
  });
  return r;
}

function p99Bound(r) {
  const k = r.overFraction.findIndex((f) => f <= 0.01);
  return k < 0 ? '> 1 ms' : `≤ ${r.thresholds[k]} ms`;
}

async function pageFigures(sandbox, data, floors, floorTrip) {
  const app = await sandbox.launch({ env: launchEnv });
  try {
    await app.browser.setTimeout({ script: 120000 });
    await app.passOnboarding(); // the home page: nothing animates behind the calls
    if (wanted(2)) await roundTrips(app, floorTrip);
    if (wanted(1)) await streams(app, data, floors);
  } finally {
    await app.close();
  }
}

async function roundTrips(app, floorTrip) {
  log('command round trip');
  const rt = await roundTripPolled(app);
  row(
    '2 round trip',
    '10,000 sequential pty_running, mean',
    `${fmt(rt.meanMs, 3)} ms`,
    'bare WebKit reply handler, same page script',
    `${fmt(floorTrip.meanMs, 3)} ms`,
    rt.meanMs / floorTrip.meanMs,
    '< 0.2 ms',
    rt.meanMs < 0.2,
  );
  const over1 = rt.overFraction[rt.overFraction.length - 1];
  row(
    '2 round trip',
    `slowest 1 % (calls over 1 ms: ${fmt(over1 * 100)} %)`,
    `p99 ${p99Bound(rt)}`,
    'bare WebKit reply handler',
    `p99 ${p99Bound(floorTrip)} (${fmt(floorTrip.overFraction.at(-1) * 100)} % over 1 ms)`,
    null,
    '< 1 ms',
    over1 <= 0.01,
  );
}

async function streams(app, data, floors) {
  log('terminal stream into the channel handler');
  for (const [kind, file] of [
    ['random', data.stream],
    ['text', data.textStream],
  ]) {
    const s = await stream(app, { file });
    if (s.error) throw new Error(`pty_spawn failed: ${s.error}`);
    const r = rate(s.bytes, s.handlerMs);
    row(
      '1 stream',
      `64 MiB ${kind} bytes into the channel handler (${s.messages} messages)`,
      `${fmt(r)} MiB/s`,
      `cat through a bare pty (${kind})`,
      `${fmt(floors[kind])} MiB/s`,
      r / floors[kind],
      '≥ 150 MiB/s',
      r >= 150,
    );
  }
  log('terminal stream into xterm.js');
  await loadXterm(app);
  // Printable lines: random bytes are mostly control sequences, which xterm.js takes at under
  // 1 MiB/s here, too slow for a run of ten minutes.
  // A round's ratio moves by several hundredths from one round to the next on this machine: the
  // figure is the round with the median ratio of three, each ratio from its own round. A first round
  // is not counted: it compiles the page's code for both sides, the stream's side first.
  const ROUNDS = 3;
  for (const renderer of ['webgl', 'dom']) {
    await stream(app, { file: data.textStream, xterm: true, renderer, timeoutMs: 400000 });
    const rounds = [];
    for (let i = 0; i < ROUNDS; i++) {
      const x = await stream(app, { file: data.textStream, xterm: true, renderer, timeoutMs: 400000 });
      rounds.push({ x, into: rate(x.bytes, x.xtermMs), fromMemory: rate(x.bytes, x.memoryMs) });
    }
    rounds.sort((a, b) => a.into / a.fromMemory - b.into / b.fromMemory);
    const { x, into, fromMemory } = rounds[Math.floor(ROUNDS / 2)];
    const ratios = rounds.map((r) => fmt(r.into / r.fromMemory, 2)).join(', ');
    row(
      '1 stream',
      `64 MiB text into xterm.js (${x.renderer} renderer), each message done once parsed; median of ${ROUNDS} rounds (ratios ${ratios})`,
      `${fmt(into, 2)} MiB/s`,
      'xterm.js fed the same bytes from memory',
      `${fmt(fromMemory, 2)} MiB/s`,
      into / fromMemory,
      '≥ 0.90',
      into / fromMemory >= 0.9,
    );
  }
}

// The round trip runs long; it is started, then its result fetched, so no single driver call waits.
// The script goes to the driver as text; polled no more often than before, as each poll runs in the
// page among the calls.
async function roundTripPolled(app) {
  await app.execute(readFileSync(path.join(here, 'lib/roundtrip.js'), 'utf8'));
  const trip = () => window.benchRoundTrip(() => window.__DESK__.invoke('pty_running', {}), 10000);
  return inPage(app, trip, {}, { pollMs: 250 });
}

// The median of three readings a second apart: PSS with its parts, and the footprint as if alone.
async function settledMemory(pid) {
  const samples = [];
  for (let i = 0; i < 3; i++, await sleep(1000)) samples.push({ ...programPss(pid), alone: programFootprint(pid) });
  return samples.sort((a, b) => a.kib - b.kib)[1];
}

const memoryDetail = (m) =>
  `${m.parts.map((p) => `${p.comm} ${Math.round(p.kib / 1024)}`).join(', ')} MiB; ${fmt(m.alone / 1024, 0)} MiB as if alone`;

// Two windows of bare web views on empty pages, in the rendering mode the program gets here: what
// WebKit, GTK and the GL libraries cost before any page of ours.
async function bareViews(sandbox) {
  const policy = launchEnv.DESK_COMPOSITING === 'on' ? 'always' : 'never';
  const bare = sandbox.processes.start(path.join(tools, 'bare_view'), [policy], { env: sandbox.env(launchEnv) });
  try {
    await sleep(4000);
    return await settledMemory(bare.child.pid);
  } finally {
    bare.child.kill('SIGTERM');
    await bare.exited;
  }
}

async function memory(sandbox) {
  log('memory');
  const floor = await bareViews(sandbox);
  const app = await sandbox.launch({ env: launchEnv });
  try {
    await app.passOnboarding();
    for (let i = 0; i < 4; i++) {
      const spawned = await app.spawnTerminal({ id: `bench-mem-${i}`, cwd: '/', program: '/bin/sh' });
      if (!spawned.ok) throw new Error(`pty_spawn failed: ${JSON.stringify(spawned.error)}`);
    }
    activateTrayIcon(sandbox, 100, 5);
    await sleep(3000); // both pages loaded and settled
    const pss = await settledMemory(app.pid());
    row(
      '4 memory',
      `PSS, both windows, four live terminals (${memoryDetail(pss)})`,
      `${fmt(pss.kib / 1024, 0)} MiB`,
      `two bare web views on empty pages (${memoryDetail(floor)})`,
      `${fmt(floor.kib / 1024, 0)} MiB`,
      pss.kib / floor.kib,
      '< 200 MiB',
      pss.kib / 1024 < 200,
    );
  } finally {
    await app.close();
  }
}

// Every screen held still, in the rendering mode the program chooses here and, as the reference,
// forced to composite (what a GPU gets).
async function idle(sandbox) {
  log('idle cost, rendering as chosen');
  const chosen = await idleCost(sandbox, { env: launchEnv, log });
  log('idle cost, composited');
  const composited = await idleCost(sandbox, { env: { ...launchEnv, DESK_COMPOSITING: 'on' }, log });
  for (const [i, c] of chosen.cpu.entries()) {
    const ref = composited.cpu[i];
    row(
      '7 idle',
      `CPU over ${fmt(c.seconds, 0)} s: ${c.screen}`,
      `${fmt(c.percent)} %`,
      'the same, composited',
      `${fmt(ref.percent)} %`,
      ref.percent > 0 ? c.percent / ref.percent : null,
      `≤ ${c.target} %`,
      c.percent <= c.target,
    );
  }
  const u = chosen.update;
  row(
    '7 idle',
    `CPU of one page update: a 6 px dot switched ${u.rate} times a second, the settings page otherwise still`,
    `${fmt(u.ms, 2)} ms`,
    'the page still',
    `${fmt(u.still)} %`,
    null,
    '—',
    null,
  );
  const detail = chosen.pss.parts.map((p) => `${p.comm} ${Math.round(p.kib / 1024)}`).join(', ');
  row(
    '7 idle',
    `PSS then: both windows, four live agents (${detail} MiB)`,
    `${fmt(chosen.pss.kib / 1024, 0)} MiB`,
    'the same, composited',
    `${fmt(composited.pss.kib / 1024, 0)} MiB`,
    chosen.pss.kib / composited.pss.kib,
    '< 200 MiB',
    chosen.pss.kib / 1024 < 200,
  );
}

// A stand-in agent floods its session page for 30 s, then Ctrl+C is pressed in the terminal. The
// reference is the same page's xterm.js fed the same text from memory for as long, in another launch.
async function flood(sandbox) {
  const seconds = 30;
  log(`flood on the session page (${seconds} s)`);
  let run;
  {
    const { app, id } = await openScriptedSession(sandbox, FLOOD_AGENT, { launch: { env: launchEnv } });
    try {
      run = await floodAndInterrupt(app, id, seconds);
    } finally {
      await app.close();
    }
  }
  log(`xterm.js on the session page fed from memory (${seconds} s)`);
  let alone;
  {
    const { app } = await openScriptedSession(sandbox, FLOOD_AGENT, { launch: { env: launchEnv } });
    try {
      await waitForTerminal(app, /flood agent ready/, 'the flood agent starts', 15000);
      await sleep(1000);
      const baseline = programFootprint(app.pid());
      await startFeed(app, HOST, `${FLOOD_LINE}\r\n`, 16384);
      const samples = await sampleMemory(app.pid(), seconds);
      const bytes = await stopFeed(app);
      alone = { growth: (Math.max(baseline, ...samples) - baseline) / 1024, bytes };
    } finally {
      await app.close();
    }
  }
  const growth = (run.peak - run.baseline) / 1024;
  const shown = run.during.bytes / 2 ** 20;
  row(
    '8 flood',
    `peak memory growth, program and web processes as if alone, ${seconds} s flood (${fmt(shown, 0)} MiB shown, idle ${fmt(run.baseline / 1024, 0)} MiB, last 3 s over the first ${fmt(memoryTrendMib(run.samples), 0)} MiB)`,
    `${fmt(growth, 0)} MiB`,
    `xterm.js of the same page fed the same text from memory (${fmt(alone.bytes / 2 ** 20, 0)} MiB)`,
    `${fmt(alone.growth, 0)} MiB`,
    growth / alone.growth,
    '≤ 64 MiB',
    growth <= 64,
  );
  row(
    '8 flood',
    'Ctrl+C in the terminal to the exited panel',
    `${fmt(run.ctrlCToExitMs, 0)} ms`,
    '—',
    '—',
    null,
    '≤ 1000 ms',
    run.ctrlCToExitMs <= 1000,
  );
  const slowest = Math.max(...run.trips);
  const over = run.trips.filter((t) => t > 250).length;
  row(
    '8 flood',
    `pty_running from the page during the flood, slowest of ${run.trips.length} (${over} over 250 ms)`,
    `${fmt(slowest, 0)} ms`,
    '—',
    '—',
    null,
    '≤ 250 ms',
    slowest <= 250,
  );
}

function table() {
  const head = ['', 'figure', 'value', 'reference', 'ref. value', 'ratio', 'target', 'met'];
  const body = rows.map((r) => [
    r.group,
    r.figure,
    r.value,
    r.reference,
    r.refValue,
    r.ratio === null ? '—' : r.ratio.toFixed(2),
    r.target,
    r.met === null ? '—' : r.met ? 'yes' : 'NO',
  ]);
  return [head, ...body];
}

function printTable(t) {
  const widths = t[0].map((_, i) => Math.max(...t.map((r) => String(r[i]).length)));
  for (const [n, r] of t.entries()) {
    console.log(r.map((c, i) => String(c).padEnd(widths[i])).join('  '));
    if (n === 0) console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  }
}

function markdown(t, about) {
  const line = (r) => `| ${r.join(' | ')} |`;
  return [
    '# Benchmark results',
    '',
    'Written by `make bench` (bench/run); each figure and its reference come from the same run.',
    '',
    `- Machine: ${about.machine}`,
    `- Run: ${about.date}, ${about.seconds} s; load average ${about.loadBefore} before, ${about.loadAfter} after`,
    '',
    line(t[0]),
    line(t[0].map(() => '---')),
    ...t.slice(1).map(line),
    '',
    ...(notes.length ? ['Notes:', '', ...notes.map((n) => `- ${n}`), ''] : []),
  ].join('\n');
}

async function main() {
  if (!existsSync(binary)) throw new Error(`no program at ${binary}: build first`);
  const started = Date.now();
  const loadBefore = loadavg()
    .map((l) => l.toFixed(1))
    .join(' ');
  // The inputs are made only for the groups that read them.
  const data = [1, 2, 5, 9].some(wanted) ? benchData() : null;
  if (wanted(5)) nativeCommands(data);
  if (wanted(6)) bundle();
  const floors = wanted(1) ? ptyFloors(data) : null;
  const sandbox = new Sandbox({ binary, outputDir: path.join(build, 'bench/out'), name: 'bench' });
  await sandbox.start();
  try {
    const floorTrip = wanted(2) ? replyFloor(sandbox) : null;
    if (wanted(1) || wanted(2)) await pageFigures(sandbox, data, floors, floorTrip);
    if (wanted(4)) await memory(sandbox);
    if (wanted(3)) startUp(sandbox);
    if (wanted(7)) await idle(sandbox);
    if (wanted(8)) await flood(sandbox);
    if (wanted(9)) await uiAtScale(sandbox, { data, scale: scaleData(), env: launchEnv, log, row });
    if (wanted(10)) {
      await hiddenTerminals(sandbox, { env: launchEnv, log, row, fmt });
      await showHistory(sandbox, { env: launchEnv, log, row, fmt });
      await keptEmulators(sandbox, { env: launchEnv, log, row, fmt });
    }
    if (wanted(11)) {
      await heldCommands(sandbox, { env: launchEnv, log, row, fmt });
      await echoAfterReturn(sandbox, { env: launchEnv, log, row, fmt });
    }
  } finally {
    await sandbox.stop();
  }
  rows.sort((a, b) => parseInt(a.group, 10) - parseInt(b.group, 10));
  if (loadavg()[0] > cpus().length || Number(loadBefore.split(' ')[0]) > cpus().length) {
    notes.push(
      `The machine was shared during the run (load average above its ${cpus().length} cores): ` +
        'absolute figures move between runs by a third or more; the ratios, taken side by side, move less.',
    );
  }
  const t = table();
  printTable(t);
  const about = {
    machine: machine(),
    date: new Date().toISOString().replace(/\.\d+Z$/, 'Z'),
    seconds: Math.round((Date.now() - started) / 1000),
    loadBefore,
    loadAfter: loadavg()
      .map((l) => l.toFixed(1))
      .join(' '),
  };
  writeFileSync(path.join(here, 'results.md'), markdown(t, about));
  log(`results written to bench/results.md (${about.seconds} s)`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
