// Measurements taken inside the real program's page, through its WebDriver session: the terminal
// stream into the channel handler and into xterm.js, the session page's terminal fed from memory, and
// the mean time of a command.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sleep } from '../../tests/e2e/lib/processes.mjs';
import { umdScript } from './inPage.mjs';

const UI = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../apps/desktop/ui');

// Loads xterm.js (and its WebGL addon when the page can use it) from the web application's own
// dependencies into the page, as globals the stream measurement uses. The bundles go to the driver as
// script text.
export async function loadXterm(app) {
  const xterm = readFileSync(path.join(UI, 'node_modules/@xterm/xterm/lib/xterm.js'), 'utf8');
  const webgl = readFileSync(path.join(UI, 'node_modules/@xterm/addon-webgl/lib/addon-webgl.js'), 'utf8');
  const css = readFileSync(path.join(UI, 'node_modules/@xterm/xterm/css/xterm.css'), 'utf8');
  await app.execute(umdScript('__benchXterm', xterm));
  await app.execute(umdScript('__benchWebgl', webgl));
  const loaded = await app.execute((cssText) => {
    const style = document.createElement('style');
    style.textContent = cssText;
    document.head.append(style);
    const x = window.__benchXterm;
    window.__bench = { Terminal: x?.Terminal, WebglAddon: window.__benchWebgl?.WebglAddon };
    return typeof x?.Terminal === 'function' && typeof window.__bench.WebglAddon === 'function';
  }, css);
  if (!loaded) throw new Error('xterm.js did not load into the page');
  return loaded;
}

// Spawns `cat file` through pty_spawn and times its bytes into the channel handler, decoded as the
// terminal view needs them; with `xterm`, also written into a real terminal in the page, drawn by
// `renderer` ('webgl', or 'dom', xterm.js's default), the way the terminal view does it (each message
// done once xterm.js has parsed it, so the stream goes at the terminal's pace), then the same chunks
// fed from memory into a fresh terminal of the same renderer as the reference (with the flow control
// xterm.js asks for: at most 4 MiB written ahead of its parser).
export async function stream(app, { file, xterm, renderer = 'webgl', timeoutMs = 240000 }) {
  const key = 'stream-' + Math.random().toString(36).slice(2);
  await app.execute(
    function (spec) {
      const results = (window.__benchResults ??= {});
      const done = (value) => (results[spec.key] = value);
      const progress = (results[spec.key + ':progress'] = { parsed: 0 });
      const B = window.__bench;
      const decode = (b64) => Uint8Array.fromBase64(b64);
      const terminalHost = () => {
        const host = document.createElement('div');
        host.style.cssText = 'position:fixed;left:0;top:0;width:800px;height:480px;z-index:99999;background:#000';
        document.body.append(host);
        const term = new B.Terminal({ cols: 100, rows: 30, scrollback: 10000, allowProposedApi: true });
        term.open(host);
        let renderer = 'dom';
        if (spec.renderer === 'webgl') {
          try {
            const webgl = new B.WebglAddon();
            webgl.onContextLoss(() => webgl.dispose());
            term.loadAddon(webgl);
            renderer = 'webgl';
          } catch {
            // the default renderer carries on, as in the terminal view
          }
        }
        return { term, host, renderer };
      };
      // Writes chunks into a terminal keeping at most HIGH bytes ahead of its parser.
      const feeder = (term, onDone) => {
        const HIGH = 4 << 20;
        const queue = [];
        let ahead = 0,
          ended = false,
          head = 0;
        const pump = () => {
          while (head < queue.length && ahead < HIGH) {
            const chunk = queue[head];
            queue[head++] = null;
            ahead += chunk.length;
            term.write(chunk, () => {
              ahead -= chunk.length;
              progress.parsed += chunk.length;
              if (ended && head === queue.length && ahead === 0) onDone();
              else pump();
            });
          }
        };
        return {
          push(chunk) {
            queue.push(chunk);
            pump();
          },
          end() {
            ended = true;
            if (head === queue.length && ahead === 0) onDone();
          },
        };
      };

      const keep = [];
      let bytes = 0,
        messages = 0,
        handlerMs = 0;
      const view = spec.xterm ? terminalHost() : null;
      const start = performance.now();
      const finish = (xtermMs) => {
        const result = { bytes, messages, handlerMs, xtermMs, renderer: view && view.renderer };
        if (!view) return done(result);
        view.term.dispose();
        view.host.remove();
        // The reference: the same bytes from memory into a fresh terminal of the same kind.
        const ref = terminalHost();
        const refStart = performance.now();
        const f = feeder(ref.term, () => {
          result.memoryMs = performance.now() - refStart;
          ref.term.dispose();
          ref.host.remove();
          done(result);
        });
        for (const chunk of keep) f.push(chunk);
        f.end();
      };
      const channel = window.__DESK__.channel((m) => {
        if (m.type === 'Data') {
          const chunk = decode(m.b64);
          bytes += chunk.length;
          messages++;
          if (!view) return undefined;
          keep.push(chunk);
          return new Promise((parsed) =>
            view.term.write(chunk, () => {
              progress.parsed += chunk.length;
              parsed();
            }),
          );
        }
        handlerMs = performance.now() - start;
        // Once this is parsed, everything before it is.
        if (view) view.term.write('', () => finish(performance.now() - start));
        else finish(null);
        return undefined;
      });
      const id = 'bench-stream-' + Math.random().toString(36).slice(2);
      window.__DESK__
        .invoke('pty_spawn', { id, cwd: '/', program: 'cat', args: [spec.file], cols: 100, rows: 30, onEvent: channel })
        .catch((e) => done({ error: String(e) }));
    },
    { file, xterm, key, renderer },
  );
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const result = await app.execute((k) => window.__benchResults[k] ?? null, key);
    if (result) return result;
    if (Date.now() > deadline) {
      const progress = await app.execute((k) => window.__benchResults[k + ':progress'], key);
      throw new Error(`the stream did not finish in ${timeoutMs} ms (${JSON.stringify(progress)})`);
    }
    await new Promise((r) => setTimeout(r, 250));
  }
}

// Feeds the terminal of the open session page the text `line` repeated, from memory, as fast as
// xterm.js parses it (at most 4 MiB ahead), in fresh pieces the size of a terminal output message:
// what the page would do with a flood if nothing had to carry it there. `stopFeed` answers the bytes.
export function startFeed(app, host, line, pieceBytes) {
  return app.execute(
    (host, line, pieceBytes) => {
      const term = document.querySelector(host).terminal;
      const piece = new TextEncoder().encode(line.repeat(Math.ceil(pieceBytes / line.length))).subarray(0, pieceBytes);
      const feed = (window.__benchFeed = { bytes: 0, on: true });
      let ahead = 0;
      const pump = () => {
        while (feed.on && ahead < 4 << 20) {
          const chunk = piece.slice();
          ahead += chunk.length;
          term.write(chunk, () => {
            ahead -= chunk.length;
            feed.bytes += chunk.length;
            pump();
          });
        }
      };
      pump();
    },
    host,
    line,
    pieceBytes,
  );
}

export function stopFeed(app) {
  return app.execute(() => {
    window.__benchFeed.on = false;
    return window.__benchFeed.bytes;
  });
}

// The mean of `count` sequential calls of `cmd` from the page, in milliseconds, after 20 that are not
// counted: one span over all of them, since the page's clock ticks once a millisecond. Started, then
// fetched, so that no driver call waits on a slow run.
export async function meanCall(app, count, cmd = 'pty_running', args = {}) {
  await app.execute(
    (n, name, payload) => {
      window.__benchMean = null;
      const invoke = () => window.__DESK__.invoke(name, payload);
      (async () => {
        for (let i = 0; i < 20; i++) await invoke();
        const start = performance.now();
        for (let i = 0; i < n; i++) await invoke();
        window.__benchMean = { ms: (performance.now() - start) / n };
      })().catch((error) => (window.__benchMean = { error: String(error) }));
    },
    count,
    cmd,
    args,
  );
  for (;;) {
    const r = await app.execute(() => window.__benchMean);
    if (r) {
      if (r.error) throw new Error(r.error);
      return r.ms;
    }
    await sleep(250);
  }
}
