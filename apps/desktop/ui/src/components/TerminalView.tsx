import { FitAddon } from '@xterm/addon-fit';
import { WebglAddon } from '@xterm/addon-webgl';
import { Terminal } from '@xterm/xterm';
import { useEffect, useRef, useState } from 'react';
import { ptyAlive, ptyResize, ptyWrite } from '../lib/bridge/commands';
import { gpuComposited, isDesktop } from '../lib/bridge/native';
import type { PtyEvent } from '../lib/bridge/types';
import { frameShortcut } from '../lib/keys/frameKeys';
import { attachTerminal, spawnTerminal } from '../lib/stores/running';
import { decodeBase64Bytes } from '../lib/terminal/base64';
import { terminalTheme } from '../lib/terminal/terminalTheme';
import { TerminalWriteQueue } from '../lib/terminal/terminalWriteQueue';
import { loadUnicode11 } from '../lib/terminal/unicodeWidths';
import { Centred } from './Centred';

export interface TerminalViewProps {
  ptyId: string;
  cwd: string;
  program: string;
  args?: readonly string[];
  onExit?: () => void;
}

type TerminalHost = HTMLDivElement & { terminal?: Terminal };

const EXIT_LINE = '\r\n\x1b[2m[process exited]\x1b[0m\r\n';

async function isAlive(id: string): Promise<boolean> {
  try {
    return await ptyAlive(id);
  } catch {
    return false;
  }
}

// Output that does not decode is a fault of its sender: it is reported and nothing is written.
function decodeOutput(b64: string): Uint8Array | undefined {
  try {
    return decodeBase64Bytes(b64);
  } catch (error) {
    console.error('terminal output that is not Base64 was dropped:', error);
    return undefined;
  }
}

// One terminal: takes over a live process's output (its tail, then its stream), or spawns the program
// and streams its output.
export function TerminalView({ ptyId, cwd, program, args = [], onExit }: TerminalViewProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const [error, setError] = useState<string | null>(null);
  // Only the values at creation count; later renders must not respawn or re-run the effect.
  const argsRef = useRef(args);
  const onExitRef = useRef(onExit);
  onExitRef.current = onExit;

  useEffect(() => {
    const host = hostRef.current;
    if (!isDesktop || !host) return;
    let gone = false;
    setError(null);

    const fontFamily = getComputedStyle(document.documentElement).getPropertyValue('--font-mono').trim();
    const term = new Terminal({
      fontFamily,
      fontSize: 12.5,
      lineHeight: 1.35,
      cursorBlink: true,
      allowProposedApi: true,
      scrollback: 10000,
      theme: terminalTheme(),
    });
    // Automation reads the terminal's buffer through its host: a WebGL canvas shows no text.
    (host as TerminalHost).terminal = term;
    const fit = new FitAddon();
    term.loadAddon(fit);
    loadUnicode11(term);
    term.open(host);
    // WebGL only on a GPU: emulated on the CPU it draws a stream slower than the default (DOM)
    // renderer and keeps the software GL loaded in the web process.
    if (gpuComposited) {
      try {
        const webgl = new WebglAddon();
        // A lost GPU context falls back to the default renderer instead of a blank terminal.
        webgl.onContextLoss(() => webgl.dispose());
        term.loadAddon(webgl);
      } catch {
        // The default renderer carries on.
      }
    }
    try {
      fit.fit();
    } catch {
      // A host without a size yet keeps the default geometry.
    }

    const output = new TerminalWriteQueue(term);
    // Disposing the view closes its channel: a process that goes on writing is not held back by it.
    const closed = new AbortController();
    // While a replayed tail is parsed, what the emulator answers to the queries in it (device
    // attributes, cursor position, colours) is not sent: the program asked them long ago, of another
    // emulator, and would read the answers as keystrokes.
    let replaying = false;
    // A taken-over stream's events may come before its tail; they wait here until the tail is parsed,
    // so that their own queries are answered.
    let held: Array<() => void> | undefined;
    const release = () => {
      const waiting = held ?? [];
      held = undefined;
      for (const run of waiting) run();
    };
    // Each chunk counts as consumed once xterm.js has parsed it, so the process writes no faster than
    // the terminal takes its output.
    const handle = (event: PtyEvent): Promise<void> | undefined => {
      if (gone) return undefined;
      if (event.type === 'Data') {
        const bytes = decodeOutput(event.b64);
        if (!bytes) return undefined;
        return new Promise((parsed) => output.push(bytes, { parsed }));
      }
      if (event.type === 'Exit') {
        // The exit is reported once the output before it has reached the terminal.
        output.push(EXIT_LINE, { written: () => onExitRef.current?.() });
      }
      return undefined;
    };
    const onEvent = (event: PtyEvent): Promise<void> | undefined => {
      if (!held) return handle(event);
      const waiting = held;
      return new Promise((settle) => waiting.push(() => void Promise.resolve(handle(event)).then(settle)));
    };

    // A live process is taken over: its tail, then everything after it; a failed query counts as not
    // alive, and so does an id gone between the two questions.
    const connect = async () => {
      if (!(await isAlive(ptyId))) return spawn();
      held = [];
      let tail: string | null;
      try {
        tail = await attachTerminal({ id: ptyId, cols: term.cols, rows: term.rows }, onEvent, closed.signal);
      } catch {
        tail = null;
      }
      if (tail === null) {
        release();
        return spawn();
      }
      const bytes = tail && !gone ? decodeOutput(tail) : undefined;
      if (!bytes) return release();
      replaying = true;
      output.push(bytes, {
        parsed: () => {
          replaying = false;
          release();
        },
      });
    };
    // A view disposed before its spawn starts nothing; one already sent still completes natively.
    const spawn = async () => {
      if (gone) return;
      try {
        await spawnTerminal(
          { id: ptyId, cwd, program, args: [...argsRef.current], cols: term.cols, rows: term.rows },
          onEvent,
          closed.signal,
        );
      } catch (failure) {
        if (!gone) setError(String(failure));
      }
    };
    void connect();

    // The frame's shortcuts pass through to the window and never reach the program.
    term.attachCustomKeyEventHandler((event) => frameShortcut(event, true) === undefined);
    const keys = term.onData((data) => {
      if (replaying) return;
      ptyWrite(ptyId, data).catch(() => {});
    });

    const observer =
      typeof ResizeObserver === 'undefined'
        ? undefined
        : new ResizeObserver(() => {
            try {
              fit.fit();
            } catch {
              return;
            }
            ptyResize(ptyId, term.cols, term.rows).catch(() => {});
          });
    observer?.observe(host);
    term.focus();

    return () => {
      gone = true;
      closed.abort();
      output.dispose();
      observer?.disconnect();
      keys.dispose();
      delete (host as TerminalHost).terminal;
      term.dispose();
    };
  }, [ptyId, cwd, program]);

  if (!isDesktop) {
    return <Centred className="term grow">Terminals need the desktop app.</Centred>;
  }

  return (
    <div className="term-box">
      {error !== null && <div className="meta term-error">{error}</div>}
      <div ref={hostRef} data-testid="terminal-host" className="term-host" />
    </div>
  );
}
