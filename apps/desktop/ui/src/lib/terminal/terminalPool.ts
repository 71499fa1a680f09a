// Each terminal's emulator lives here for as long as its terminal does, fed from its channel all along,
// so that a view shown again finds the same screen and scrollback instead of a replay. Views borrow
// the emulator's element while they are shown; tiles read its screen.
import { FitAddon } from '@xterm/addon-fit';
import { WebglAddon } from '@xterm/addon-webgl';
import { Terminal } from '@xterm/xterm';
import { api } from '../bridge/commands';
import { gpuComposited } from '../bridge/native';
import { frameShortcut } from '../keys/frameKeys';
import { onTerminalKilled } from '../stores/running';
import { linuxClipboardKey, pastePrimary, setPrimary } from './linuxClipboard';
import { terminalTheme } from './terminalTheme';
import { TerminalConnection, type ConnectionNotice, type TerminalStart } from './terminalConnection';
import { loadUnicode11 } from './unicodeWidths';

export type PoolNotice = ConnectionNotice | { type: 'refused'; text: string };

// What a terminal that no view has sized yet is given: the last size a view had.
let lastSize = { cols: 120, rows: 36 };
export const rememberSize = (cols: number, rows: number) => {
  lastSize = { cols, rows };
};

// A terminal's emulator with the element it draws in, its keys and clipboard, and its connection to the process.
export class PooledTerminal {
  readonly id: string;
  readonly term: Terminal;
  readonly element: HTMLDivElement;
  readonly fit = new FitAddon();
  readonly #connection: TerminalConnection;
  #opened = false;
  readonly #listeners = new Set<(notice: PoolNotice) => void>();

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
    this.#connection = new TerminalConnection(id, this.term, (notice) => this.#notify(notice));
    this.term.attachCustomKeyEventHandler((event) => {
      if (frameShortcut(event, true) !== undefined) return false;
      return linuxClipboardKey(event, this.term, (text) => this.refused(text));
    });
    this.term.onData((data) => {
      if (!this.#connection.replaying) this.write(data);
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
    return this.#connection.connected;
  }

  get exited(): boolean {
    return this.#connection.exited;
  }

  get error(): string | null {
    return this.#connection.error;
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
    api.ptyWrite(this.id, data).catch((failure: unknown) => this.#notify({ type: 'refused', text: String(failure) }));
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
    this.#connection.setShown(true);
  }

  hide(): void {
    this.element.remove();
    this.#connection.setShown(false);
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

  // A live process is taken over, else, given a start, the program is spawned. Answers whether the
  // terminal is connected.
  connect(start?: TerminalStart): Promise<boolean> {
    return this.#connection.connect(start);
  }

  dispose(): void {
    if (this.#connection.disposed) return;
    this.#connection.dispose();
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
