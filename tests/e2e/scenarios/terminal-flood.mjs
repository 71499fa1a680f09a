// A terminal whose program writes faster than xterm.js takes it: everything arrives in order, memory
// stays bounded, the page keeps answering, Ctrl+C ends it, and with its page closed the program
// runs on, read at a bounded pace, and its tail and stream are there when the page comes back.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import {
  EXIT_LINE,
  FLOOD_AGENT,
  floodAndInterrupt,
  fnv1a,
  streamDivergence,
  memoryTrendMib,
  openScriptedSession,
  probes,
  sampleMemory,
} from '../lib/flood.mjs';
import { HOST, terminalText, waitForTerminal } from '../lib/terminal.mjs';
import { programPss } from '../lib/usage.mjs';

const MIB = 1024 * 1024;
// The benchmarks hold the flood for 30 s; here a shorter one keeps the suite quick.
const FLOOD_SECONDS = 12;
// Memory here is the program with its web processes as if alone on the machine. Over the idle page a
// flood takes it up by 60 to 110 MiB (xterm.js's filled scrollback, its parser's compiled code and
// the garbage between collections); with JavaScriptCore collecting as on a machine of this one's
// 24 GiB it went up by 220 to 370 MiB, and a queue that fills passed a GiB within these seconds.
const FLOOD_PEAK_MIB = 192;

// A terminal nobody watches is read at 32 KiB a second, about 4,000 of seq's lines here; at full
// speed it is read hundreds of times faster.
const UNWATCHED_LINES_PER_SECOND = 16000;

const SEQ_BYTES = 64 * MIB;
const SEQ = `seq 1 20000000 | head -c ${SEQ_BYTES}`;

// The highest number in a text of seq's lines.
const lastNumber = (text) =>
  Math.max(0, ...(text ?? '').split('\n').map((l) => (/^\d+$/.test(l.trim()) ? Number(l) : 0)));

export const tests = [
  {
    name: 'a 64 MiB stream reaches xterm.js whole and in order, and the exit line comes after it',
    timeout: 180000,
    async run(sandbox) {
      // What the terminal hands on: seq's bytes with each line feed made CR LF by the terminal.
      const raw = execFileSync('sh', ['-c', SEQ], { maxBuffer: SEQ_BYTES + MIB });
      let lines = 0;
      for (const b of raw) if (b === 0x0a) lines++;
      const expected = Buffer.allocUnsafe(raw.length + lines);
      for (let i = 0, o = 0; i < raw.length; i++) {
        if (raw[i] === 0x0a) expected[o++] = 0x0d;
        expected[o++] = raw[i];
      }
      const { app } = await openScriptedSession(sandbox, `#!/bin/sh\n${SEQ}\n`, { logWrites: true });
      const end = await waitFor(() => probes(app), {
        accept: (p) => p.strings.length > 0,
        timeout: 150000,
        interval: 500,
        what: 'the exit line after the stream',
        expected: 'the exit line handed to xterm.js',
      });
      const wanted = { bytes: expected.length, hash: fnv1a(expected), strings: [EXIT_LINE], bytesAfterExit: 0 };
      const got = { bytes: end.bytes, hash: end.hash, strings: end.strings, bytesAfterExit: end.bytesAfterString };
      if (got.bytes !== wanted.bytes || got.hash !== wanted.hash) got.where = await streamDivergence(app, expected);
      expectEqual(got, wanted, 'what xterm.js was handed: every byte in order, then the exit line');
      await waitFor(() => app.text('main'), {
        accept: (text) => /Process exited · /.test(text ?? ''),
        what: 'the exited panel',
        expected: 'Process exited · <age>',
      });
    },
  },
  {
    name: 'a flooding agent on its page costs bounded memory, the page answers, and Ctrl+C ends it',
    timeout: 120000,
    async run(sandbox) {
      const { app, id } = await openScriptedSession(sandbox, FLOOD_AGENT);
      const run = await floodAndInterrupt(app, id, FLOOD_SECONDS);
      await app.screenshot('after-ctrl-c');
      const peakMib = (run.peak - run.baseline) / 1024;
      expectTrue(
        run.during.bytes > MIB / 4,
        'the flood reaches xterm.js',
        'more than a few screens (256 KiB)',
        `${(run.during.bytes / MIB).toFixed(1)} MiB`,
      );
      expectTrue(
        peakMib <= FLOOD_PEAK_MIB,
        'peak memory of the program and its web processes over the idle page during the flood',
        `≤ ${FLOOD_PEAK_MIB} MiB`,
        `${peakMib.toFixed(1)} MiB (MiB each second: ${run.samples.map((k) => Math.round(k / 1024)).join(' ')}; ` +
          `idle ${Math.round(run.baseline / 1024)})`,
      );
      // A page that waited behind its backlog would answer nothing until the flood ends; how fast it
      // answers is a row of make bench.
      expectTrue(
        run.during.tripCount >= 2,
        'pty_running round trips from the page answered during the flood',
        'two or more',
        run.during.tripCount,
      );
      expectEqual(run.shown.strings, [EXIT_LINE], 'the exit line, once, after the output');
      expectEqual(await app.invoke('pty_running'), [], 'pty_running after Ctrl+C');
    },
  },
  {
    name: 'the web process is told to collect as on a small machine, and terminals do not inherit that',
    async run(sandbox) {
      const app = await sandbox.launch();
      const web = programPss(app.pid()).parts.filter((p) => p.comm.startsWith('WebKitWebProces'));
      expectEqual(
        web.map((p) =>
          readFileSync(`/proc/${p.pid}/environ`, 'latin1')
            .split('\0')
            .filter((e) => e.startsWith('JSC_')),
        ),
        [['JSC_forceRAMSize=268435456']],
        "the web process's JavaScriptCore settings from its environment",
      );
      await app.spawnTerminal({ id: 'env', cwd: '/', program: '/bin/sh', args: ['-c', 'env; echo END'] });
      const text = await app.waitForOutput('env', /END/);
      expectEqual(
        text.split(/\r?\n/).filter((l) => l.startsWith('JSC_')),
        [],
        "JavaScriptCore settings in a terminal's environment",
      );
    },
  },
  {
    name: 'with its page closed a flooding session runs on, read slowly, without memory growth, and reopening shows its tail and its stream',
    timeout: 120000,
    async run(sandbox) {
      const { app, id, route } = await openScriptedSession(sandbox, '#!/bin/sh\nexec seq 1 1000000000\n');
      await waitForTerminal(app, /\n\d{4,}/, 'the session page shows the stream', 15000);
      await app.navigate('/');
      await app.waitForPath('/');
      // The view tells the native side as it goes; calls are taken in order, so once the view is gone
      // the next call's answer comes after the terminal is paced.
      await waitFor(() => app.exists(HOST), { accept: (shown) => !shown, what: 'the terminal view', expected: 'gone' });
      const pid = app.pid();
      const numberAt = async () => lastNumber(Buffer.from(await app.invoke('pty_tail', { id }), 'base64').toString());
      const first = await numberAt();
      const firstAt = Date.now();
      const samples = await sampleMemory(pid, 6);
      const second = await numberAt();
      const seconds = (Date.now() - firstAt) / 1000;
      expectEqual(await app.invoke('pty_running'), [id], 'pty_running with the page closed');
      expectTrue(
        second > first,
        'the program goes on writing with nobody watching',
        'more lines',
        `from ${first} to ${second}`,
      );
      // Nobody watches it, so it is read at a bounded pace (32 KiB, about 4,000 of these lines, a
      // second), where read at full speed it writes millions of lines in these seconds. The pace is
      // over the time the samples took: a busier machine takes longer and only reads it slower.
      expectTrue(
        (second - first) / seconds < UNWATCHED_LINES_PER_SECOND,
        'a terminal nobody watches is read slowly',
        `under ${UNWATCHED_LINES_PER_SECOND} lines a second`,
        `from ${first} to ${second} in ${seconds.toFixed(1)} s`,
      );
      // One collection of the web process moves six seconds of samples by about 20 MiB; a channel
      // that kept what nobody reads grows by hundreds.
      const trendMib = memoryTrendMib(samples);
      expectTrue(
        trendMib <= 64,
        'memory growth with the page closed',
        '≤ 64 MiB',
        `${trendMib.toFixed(1)} MiB (MiB each second: ${samples.map((k) => Math.round(k / 1024)).join(' ')})`,
      );

      await app.navigate(route);
      const replayed = await waitForTerminal(app, /\n\d{4,}/, 'the reopened page replays the tail', 15000);
      // The paced reader may not have read again since the last tail: that tail is the latest output.
      expectTrue(
        lastNumber(replayed) >= second,
        'the replayed tail is the latest output',
        `${second} or a number above`,
        lastNumber(replayed),
      );
      await waitFor(async () => lastNumber(await terminalText(app)), {
        accept: (n) => n > lastNumber(replayed),
        what: 'the reopened view streams on after the tail',
        expected: `a number above ${lastNumber(replayed)}`,
      });
      await app.invoke('pty_kill', { id });
    },
  },
];
