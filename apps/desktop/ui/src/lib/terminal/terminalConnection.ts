// A terminal's link to its process: a live one is taken over (the output it kept is replayed first,
// then everything after it), otherwise the program is spawned; its events then reach the screen in
// order and no faster than the screen parses them. Knows of the emulator only its size and where its
// output is written.
import { api } from '../bridge/commands';
import type { AttachArgs, PtyEventHandler, SpawnArgs } from '../bridge/native';
import type { PtyEvent } from '../bridge/types';
import { attachTerminal, spawnTerminal } from '../stores/running';
import { decodeBase64Bytes } from './base64';
import { TerminalWriteQueue, type WriteSink } from './terminalWriteQueue';

export const EXIT_LINE = '\r\n\x1b[2m[process exited]\x1b[0m\r\n';

export interface TerminalStart {
  cwd: string;
  program: string;
  args: readonly string[];
}

export type ConnectionNotice = { type: 'exit' } | { type: 'error'; text: string };

// The native calls a connection makes; tests give their own.
export interface ConnectionBridge {
  alive(id: string): Promise<boolean>;
  // Null for an id the native side does not hold.
  attach(args: AttachArgs, onEvent: PtyEventHandler, signal: AbortSignal): Promise<string | null>;
  spawn(args: SpawnArgs, onEvent: PtyEventHandler, signal: AbortSignal): Promise<unknown>;
  watch(id: string, watched: boolean): Promise<unknown>;
}

export const NATIVE_CONNECTION_BRIDGE: ConnectionBridge = {
  alive: (id) => api.ptyAlive(id),
  attach: attachTerminal,
  spawn: spawnTerminal,
  watch: (id, watched) => api.ptyWatch(id, watched),
};

// The emulator as the connection sees it.
export interface ConnectionScreen extends WriteSink {
  readonly cols: number;
  readonly rows: number;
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

export class TerminalConnection {
  readonly id: string;
  exited = false;
  error: string | null = null;
  readonly #screen: ConnectionScreen;
  readonly #bridge: ConnectionBridge;
  readonly #notify: (notice: ConnectionNotice) => void;
  readonly #output: TerminalWriteQueue;
  // Closing it closes the channel: a process that goes on writing is not held back by it.
  readonly #closed = new AbortController();
  #connected = false;
  #gone = false;
  #shown = false;
  // While a replayed history is parsed, what the emulator answers to the queries in it is not sent:
  // the program asked them long ago, of another emulator, and would read the answers as keystrokes.
  #replaying = false;
  // A taken-over stream's events may come before its history; they wait here until it is parsed.
  #held: Array<() => void> | undefined;

  constructor(
    id: string,
    screen: ConnectionScreen,
    notify: (notice: ConnectionNotice) => void,
    bridge: ConnectionBridge = NATIVE_CONNECTION_BRIDGE,
  ) {
    this.id = id;
    this.#screen = screen;
    this.#notify = notify;
    this.#bridge = bridge;
    this.#output = new TerminalWriteQueue(screen);
  }

  get connected(): boolean {
    return this.#connected;
  }

  // Whether what the emulator answers now comes from a replayed history, not from the user.
  get replaying(): boolean {
    return this.#replaying;
  }

  // A terminal nobody looks at is read slowly natively; a shown one at full speed.
  setShown(shown: boolean): void {
    if (this.#shown === shown) return;
    this.#shown = shown;
    if (this.#connected && !this.exited) this.#bridge.watch(this.id, shown).catch(() => {});
  }

  // A live process is taken over; otherwise, given a start, the program is spawned. Answers whether
  // the terminal is connected.
  async connect(start?: TerminalStart): Promise<boolean> {
    if (this.#connected || this.#gone) return this.#connected;
    this.#connected = true;
    if (await this.#isAlive()) {
      if (await this.#attach()) return this.#watchIfHidden();
    }
    // A view left before the answer starts nothing; the next view to show it asks again.
    if (!start || this.#gone || !this.#shown) {
      this.#connected = false;
      return false;
    }
    try {
      await this.#bridge.spawn(
        {
          id: this.id,
          cwd: start.cwd,
          program: start.program,
          args: [...start.args],
          cols: this.#screen.cols,
          rows: this.#screen.rows,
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

  get disposed(): boolean {
    return this.#gone;
  }

  // Closes the channel and settles every output still waiting; nothing later reaches the screen.
  dispose(): void {
    if (this.#gone) return;
    this.#gone = true;
    this.#closed.abort();
    this.#output.dispose();
  }

  async #isAlive(): Promise<boolean> {
    try {
      return await this.#bridge.alive(this.id);
    } catch {
      return false;
    }
  }

  #watchIfHidden(): boolean {
    if (!this.#shown && !this.#gone) this.#bridge.watch(this.id, false).catch(() => {});
    return true;
  }

  async #attach(): Promise<boolean> {
    this.#held = [];
    let history: string | null;
    try {
      history = await this.#bridge.attach(
        { id: this.id, cols: this.#screen.cols, rows: this.#screen.rows },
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

  // Each chunk counts as consumed once the emulator has parsed it, so the process writes no faster
  // than the terminal takes its output.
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
}
