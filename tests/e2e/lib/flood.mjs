// A session page whose agent is a program the test chooses, with probes in the page: what the terminal
// view hands to xterm.js (byte count and a running hash, and whether bytes came after the exit line),
// when Ctrl+C was pressed and when the exited panel showed, and command round trips during the run.
// Used by the flood scenarios and by the benchmarks.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { waitFor } from './expect.mjs';
import { programFootprint } from './usage.mjs';
import { storedProject, storedSession, storeRecords } from './records.mjs';
import { sleep } from './processes.mjs';
import { HOST, terminalText, waitForTerminal } from './terminal.mjs';

export const EXIT_LINE = '\r\n\x1b[2m[process exited]\x1b[0m\r\n';
export const FNV_START = 0x811c9dc5;

// FNV-1a over 32 bits, continued from `hash`; the page runs the same function.
export function fnv1a(bytes, hash = FNV_START) {
  let h = hash;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 16777619) >>> 0;
  return h;
}

export const FLOOD_LINE = 'the quick brown fox jumps over the lazy dog 0123456789';
// An agent that says it is ready, waits for one line, then writes the same line for ever.
export const FLOOD_AGENT = `#!/bin/sh
echo "flood agent ready"
read line
exec yes '${FLOOD_LINE}'
`;

// Stores one project and one session whose agent is `agentScript` (as the sandbox's claude), then
// opens the session page inside the running page, so the probes see the terminal from its start.
// `logWrites` keeps a record of every write for `streamDivergence`.
export async function openScriptedSession(sandbox, agentScript, { launch = {}, logWrites = false } = {}) {
  sandbox.writeProgram('claude', agentScript);
  const folder = path.join(sandbox.home, 'work', 'flood');
  mkdirSync(folder, { recursive: true });
  const app = await sandbox.launch(launch);
  await app.passOnboarding();
  const info = await app.invoke('inspect_project', { path: folder });
  await storeRecords(app, {
    projects: [storedProject(info, 'p1')],
    sessions: [storedSession('flood', 'p1', info.name, 'flood')],
  });
  await app.reload();
  await installProbes(app, logWrites);
  const route = '/session/flood';
  await app.navigate(route);
  return { app, id: 'flood-agent', route };
}

function installProbes(app, logWrites) {
  return app.execute(
    (host, logWrites) => {
      const f = (window.__flood = {
        bytes: 0,
        writes: 0,
        hash: 0x811c9dc5,
        strings: [],
        bytesAfterString: 0,
        ctrlC: null,
        exitShown: null,
        trips: [],
        tripsOn: false,
        // Per write: its length, the running hash after it, and its first bytes (a text: -1, the
        // bytes before it, the text), so that a stream that does not match shows where it went wrong.
        log: logWrites ? [] : null,
        errors: [],
      });
      // The terminal view reports output it drops on the console.
      const error = console.error.bind(console);
      console.error = (...args) => {
        if (f.errors.length < 20) f.errors.push(args.map(String).join(' '));
        error(...args);
      };
      const probe = () => {
        const term = document.querySelector(host)?.terminal;
        if (term && !term.__probed) {
          term.__probed = true;
          const write = term.write.bind(term);
          term.write = (data, callback) => {
            if (typeof data === 'string') {
              f.strings.push(data);
              f.log?.push([-1, f.bytes, data]);
            } else {
              if (f.strings.length) f.bytesAfterString += data.length;
              let h = f.hash;
              for (let i = 0; i < data.length; i++) h = Math.imul(h ^ data[i], 16777619) >>> 0;
              f.hash = h;
              f.bytes += data.length;
              f.writes++;
              f.log?.push([data.length, h, String.fromCharCode(...data.subarray(0, 24))]);
            }
            return write(data, callback);
          };
        }
        if (
          f.ctrlC !== null &&
          f.exitShown === null &&
          /Process exited · /.test(document.querySelector('main')?.textContent ?? '')
        ) {
          f.exitShown = performance.now();
        }
      };
      new MutationObserver(probe).observe(document.body, { childList: true, subtree: true });
      document.addEventListener(
        'keydown',
        (e) => {
          if (e.ctrlKey && e.key.toLowerCase() === 'c' && f.ctrlC === null) f.ctrlC = performance.now();
        },
        true,
      );
      probe();
    },
    HOST,
    logWrites,
  );
}

// Arrays are copied here: the driver may read the answer after the page has run on, and a live array
// would then show a later state than the numbers beside it (an exit line beside a byte count taken
// before the last writes).
export function probes(app) {
  return app.execute(() => {
    const { trips, log, strings, errors, ...rest } = window.__flood;
    return {
      ...rest,
      strings: strings.slice(),
      errors: errors.slice(),
      tripCount: trips.length,
      tripMax: trips.length ? Math.max(...trips) : null,
    };
  });
}

// Where the writes the page logged part from `expected`: the first write whose running hash differs,
// and where in `expected` its first bytes are found.
export async function streamDivergence(app, expected) {
  const { log, errors } = await app.execute(() => ({ log: window.__flood.log, errors: window.__flood.errors }));
  const logged = errors.length ? `; console errors: ${errors.join(' | ')}` : '';
  let offset = 0;
  let h = FNV_START;
  const strings = log.flatMap(([length, bytes], i) => (length < 0 ? [`a text after ${bytes} bytes (entry ${i})`] : []));
  const texts = strings.length ? `; ${strings.join(', ')}` : '';
  for (let i = 0; i < log.length; i++) {
    const [length, hash, head] = log[i];
    if (length < 0) continue;
    const next = fnv1a(expected.subarray(offset, offset + length), h);
    if (next !== hash) {
      const found = expected.indexOf(Buffer.from(head, 'latin1'), Math.max(0, offset - (1 << 20)));
      return (
        `write ${i} of ${log.length} (${length} bytes) at byte ${offset} differs; ` +
        `its first bytes ${JSON.stringify(head)} are at byte ${found} of the stream (${found - offset} from where expected)` +
        texts +
        logged
      );
    }
    h = next;
    offset += length;
  }
  return `the ${log.length} writes match the first ${offset} bytes of the stream${texts}${logged}`;
}

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

// Memory (KiB, the program with its WebKit processes, as if alone on the machine) once a second for
// `seconds`.
export async function sampleMemory(pid, seconds) {
  const samples = [];
  for (let i = 0; i < seconds; i++) {
    await sleep(1000);
    samples.push(programFootprint(pid));
  }
  return samples;
}

// How far memory moved from the first three samples to the last three, in MiB: a garbage-collected
// page swings up and down, a queue that fills goes one way.
export function memoryTrendMib(samples) {
  return (mean(samples.slice(-3)) - mean(samples.slice(0, 3))) / 1024;
}

// Runs FLOOD_AGENT on its session page for `seconds`, then presses Ctrl+C in the terminal. Answers
// the memory before and during the flood, the page's probes, and the time from the Ctrl+C key to
// the exited panel.
export async function floodAndInterrupt(app, id, seconds) {
  await waitForTerminal(app, /flood agent ready/, 'the flood agent starts', 15000);
  await sleep(1000); // the page settles before the baseline
  const pid = app.pid();
  const baseline = programFootprint(pid);
  await app.execute(() => {
    const f = window.__flood;
    f.tripsOn = true;
    (async () => {
      while (f.tripsOn) {
        const t = performance.now();
        await window.__DESK__.invoke('pty_running', {});
        f.trips.push(performance.now() - t);
        await new Promise((r) => setTimeout(r, 100));
      }
    })();
  });
  await app.invoke('pty_write', { id, data: 'go\r' });
  const samples = await sampleMemory(pid, seconds);
  const peak = Math.max(baseline, ...samples);
  const during = await probes(app);
  await app.click(HOST);
  await app.control('c');
  const shown = await waitFor(() => probes(app), {
    accept: (p) => p.exitShown !== null,
    timeout: 20000,
    what: 'the exited panel after Ctrl+C',
    expected: 'Process exited · <age>',
  });
  await app.execute(() => (window.__flood.tripsOn = false));
  const trips = await app.execute(() => window.__flood.trips);
  return { baseline, peak, samples, trips, during, shown, ctrlCToExitMs: shown.exitShown - shown.ctrlC };
}
