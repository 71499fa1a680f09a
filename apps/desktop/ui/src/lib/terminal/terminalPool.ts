// Each terminal's emulator lives here for as long as its terminal does, fed from its channel all along,
// so that a view shown again finds the same screen and scrollback instead of a replay. Views borrow
// the emulator's element while they are shown; tiles read its screen.
import { FitAddon } from '@xterm/addon-fit';
import { WebglAddon } from '@xterm/addon-webgl';
import { Terminal } from '@xterm/xterm';
import { ptyAlive, ptyWatch, ptyWrite } from '../bridge/commands';
import { gpuComposited } from '../bridge/native';
import type { PtyEvent } from '../bridge/types';
import { frameShortcut } from '../keys/frameKeys';
import { attachTerminal, onTerminalKilled, spawnTerminal } from '../stores/running';
import { decodeBase64Bytes } from './base64';
import { linuxClipboardKey, pastePrimary, setPrimary } from './linuxClipboard';
import { terminalTheme } from './terminalTheme';
import { TerminalWriteQueue } from './terminalWriteQueue';
import { loadUnicode11 } from './unicodeWidths';

export const EXIT_LINE = '\r\n\x1b[2m[process exited]\x1b[0m\r\n';

export type PoolNotice = { type: 'exit' } | { type: 'error'; text: string } | { type: 'refused'; text: string };

export interface TerminalStart {
  cwd: string;
  program: string;
  args: readonly string[];
}

// What a terminal that no view has sized yet is given: the last size a view had.
let lastSize = { cols: 120, rows: 36 };
export const rememberSize = (cols: number, rows: number) => {
  lastSize = { cols, rows };
};

// Output that does not decode is a fault of its sender: it is reported and nothing is written.
function decodeOutput(b64: string): Uint8Array | undefined {
  try {
    return decodeBase64Bytes(b64);
  } catch (error) {
    console.error('terminal output that is not Base64 was dropped:', error);
    return undefined;
  }
}

async function isAlive(id: string): Promise<boolean> {
  try {
    return await ptyAlive(id);
  } catch {
    return false;
  }
}

export class PooledTerminal {
  readonly id: string;
  readonly term: Terminal;
  readonly element: HTMLDivElement;
  readonly fit = new FitAddon();
  exited = false;
  error: string | null = null;
  #opened = false;
  #connected = false;
  #gone = false;
  #shown = false;
  readonly #output: TerminalWriteQueue;
  // Closing it closes the channel: a process that goes on writing is not held back by it.
  readonly #closed = new AbortController();
  readonly #listeners = new Set<(notice: PoolNotice) => void>();
  // While a replayed history is parsed, what the emulator answers to the queries in it is not sent:
  // the program asked them long ago, of another emulator, and would read the answers as keystrokes.
  #replaying = false;
  // A taken-over stream's events may come before its history; they wait here until it is parsed.
  #held: Array<() => void> | undefined;

  constructor(id: string, cols: number, rows: number) {
    this.id = id;
    const fontFamily = getComputedStyle(document.documentElement).getPropertyValue('--font-mono').trim();
    this.term = new Terminal({
      fontFamily,
      fontSize: 12.5,
      lineHeight: 1.35,
      cursorBlink: true,
      allowProposedApi: true,
      scrollback: 10000,
      cols,
      rows,
      theme: terminalTheme(),
    });
    this.term.loadAddon(this.fit);
    loadUnicode11(this.term);
    this.element = document.createElement('div');
    this.element.className = 'term-screen';
    this.#output = new TerminalWriteQueue(this.term);
    this.term.attachCustomKeyEventHandler((event) => {
      if (frameShortcut(event, true) !== undefined) return false;
      return linuxClipboardKey(event, this.term, (text) => this.refused(text));
    });
    this.term.onData((data) => {
      if (!this.#replaying) this.write(data);
    });
    this.term.onSelectionChange(() => {
      const selection = this.term.getSelection();
      if (selection) setPrimary(selection);
    });
    this.element.addEventListener('auxclick', (event) => {
      if (event.button !== 1) return;
      event.preventDefault();
      void pastePrimary().then((text) => {
        if (text) this.term.paste(text);
      });
    });
  }

  get connected(): boolean {
    return this.#connected;
  }

  subscribe(listener: (notice: PoolNotice) => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #notify(notice: PoolNotice): void {
    for (const listener of [...this.#listeners]) listener(notice);
  }

  // What the terminal refuses is shown where the user typed, not dropped.
  write(data: string): void {
    ptyWrite(this.id, data).catch((failure: unknown) => this.#notify({ type: 'refused', text: String(failure) }));
  }

  refused(text: string): void {
    this.#notify({ type: 'refused', text });
  }

  // Puts the emulator into `host` (opening it the first time) and fits it there.
  show(host: HTMLElement): void {
    host.appendChild(this.element);
    if (!this.#opened) {
      this.#opened = true;
      this.term.open(this.element);
      // WebGL only on a GPU: emulated on the CPU it draws a stream slower than the default (DOM)
      // renderer and keeps the software GL loaded in the web process.
      if (gpuComposited) {
        try {
          const webgl = new WebglAddon();
          // A lost GPU context falls back to the default renderer instead of a blank terminal.
          webgl.onContextLoss(() => webgl.dispose());
          this.term.loadAddon(webgl);
        } catch {
          // The default renderer carries on.
        }
      }
    }
    this.fitToHost();
    this.term.refresh(0, this.term.rows - 1);
    this.#setShown(true);
  }

  hide(): void {
    this.element.remove();
    this.#setShown(false);
  }

  // A terminal nobody looks at is read slowly natively; a shown one at full speed.
  #setShown(shown: boolean): void {
    if (this.#shown === shown) return;
    this.#shown = shown;
    if (this.#connected && !this.exited) ptyWatch(this.id, shown).catch(() => {});
  }

  fitToHost(): boolean {
    try {
      this.fit.fit();
      rememberSize(this.term.cols, this.term.rows);
      return true;
    } catch {
      // A host without a size yet keeps the geometry.
      return false;
    }
  }

  focus(): void {
    this.term.focus();
  }

  // Each chunk counts as consumed once xterm.js has parsed it, so the process writes no faster than
  // the terminal takes its output.
  readonly #handle = (event: PtyEvent): Promise<void> | undefined => {
    if (this.#gone) return undefined;
    if (event.type === 'Data') {
      const bytes = decodeOutput(event.b64);
      if (!bytes) return undefined;
      return new Promise((parsed) => this.#output.push(bytes, { parsed }));
    }
    if (event.type === 'Exit') {
      this.exited = true;
      // The exit is reported once the output before it has reached the terminal.
      this.#output.push(EXIT_LINE, { written: () => this.#notify({ type: 'exit' }) });
    }
    return undefined;
  };

  readonly #onEvent = (event: PtyEvent): Promise<void> | undefined => {
    if (!this.#held) return this.#handle(event);
    const waiting = this.#held;
    return new Promise((settle) => waiting.push(() => void Promise.resolve(this.#handle(event)).then(settle)));
  };

  #release(): void {
    const waiting = this.#held ?? [];
    this.#held = undefined;
    for (const run of waiting) run();
  }

  // A live process is taken over (its history, then everything after it); otherwise, given a start,
  // the program is spawned. Answers whether the terminal is connected.
  async connect(start?: TerminalStart): Promise<boolean> {
    if (this.#connected || this.#gone) return this.#connected;
    this.#connected = true;
    if (await isAlive(this.id)) {
      if (await this.#attach()) return this.#watchIfHidden();
    }
    // A view left before the answer starts nothing; the next view to show it asks again.
    if (!start || this.#gone || !this.#shown) {
      this.#connected = false;
      return false;
    }
    try {
      await spawnTerminal(
        {
          id: this.id,
          cwd: start.cwd,
          program: start.program,
          args: [...start.args],
          cols: this.term.cols,
          rows: this.term.rows,
        },
        this.#onEvent,
        this.#closed.signal,
      );
      return this.#watchIfHidden();
    } catch (failure) {
      this.error = String(failure);
      if (!this.#gone) this.#notify({ type: 'error', text: this.error });
      return true;
    }
  }

  #watchIfHidden(): boolean {
    if (!this.#shown && !this.#gone) ptyWatch(this.id, false).catch(() => {});
    return true;
  }

  async #attach(): Promise<boolean> {
    this.#held = [];
    let history: string | null;
    try {
      history = await attachTerminal(
        { id: this.id, cols: this.term.cols, rows: this.term.rows },
        this.#onEvent,
        this.#closed.signal,
      );
    } catch {
      history = null;
    }
    if (history === null) {
      this.#release();
      return false;
    }
    const bytes = history && !this.#gone ? decodeOutput(history) : undefined;
    if (!bytes) {
      this.#release();
      return true;
    }
    this.#replaying = true;
    this.#output.push(bytes, {
      parsed: () => {
        this.#replaying = false;
        this.#release();
      },
    });
    return true;
  }

  dispose(): void {
    if (this.#gone) return;
    this.#gone = true;
    this.#closed.abort();
    this.#output.dispose();
    this.#listeners.clear();
    this.element.remove();
    this.term.dispose();
  }
}

const pool = new Map<string, PooledTerminal>();

export const pooledTerminal = (id: string): PooledTerminal | undefined => pool.get(id);

// The emulator a view of `id` shows: the one kept, unless its process has ended (a new start is a
// new terminal) or the start failed.
export function terminalForView(id: string): PooledTerminal {
  const kept = pool.get(id);
  if (kept && !kept.exited && kept.error === null) return kept;
  discardTerminal(id);
  const fresh = new PooledTerminal(id, lastSize.cols, lastSize.rows);
  pool.set(id, fresh);
  return fresh;
}

// The emulator of a running terminal no view has shown in this page (after a reload): taken over
// without a spawn. Undefined while the take-over is on its way and when nothing runs under `id`.
export function adoptTerminal(id: string): PooledTerminal | undefined {
  const kept = pool.get(id);
  if (kept) return kept;
  const adopted = new PooledTerminal(id, lastSize.cols, lastSize.rows);
  pool.set(id, adopted);
  void adopted.connect().then((connected) => {
    if (!connected && pool.get(id) === adopted) discardTerminal(id);
  });
  return adopted;
}

export function discardTerminal(id: string): void {
  const kept = pool.get(id);
  if (!kept) return;
  pool.delete(id);
  kept.dispose();
}

export const pooledIds = (): string[] => [...pool.keys()];

// A stopped or removed terminal gives its emulator back.
onTerminalKilled(discardTerminal);
