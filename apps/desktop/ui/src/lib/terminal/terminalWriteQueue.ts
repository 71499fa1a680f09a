// Flow control between a terminal's output stream and xterm.js: xterm.js discards input once tens of
// megabytes wait inside it, so only a bounded amount is handed over at a time and the rest waits here.
// Each piece can report when it has been handed over and when xterm.js has parsed it, which is what
// the output stream waits for before it sends more.

export interface WriteSink {
  write(data: string | Uint8Array, callback?: () => void): void;
}

export interface WriteNotice {
  // Runs once the data has been handed to the sink.
  written?: () => void;
  // Runs once the sink has parsed the data, or the queue was disposed first: always exactly once.
  parsed?: () => void;
}

interface Pending {
  data: string | Uint8Array;
  notice: WriteNotice;
}

export const IN_FLIGHT_LIMIT = 4 * 1024 * 1024;

const sizeOf = (data: string | Uint8Array) => (typeof data === 'string' ? data.length : data.byteLength);

export class TerminalWriteQueue {
  readonly #sink: WriteSink;
  readonly #limit: number;
  #queue: Pending[] = [];
  #head = 0;
  #inFlight = 0;
  #disposed = false;
  #draining = false;
  // Parse notices of data handed over and not parsed yet, so that disposing still settles them.
  #unparsed = new Set<() => void>();

  constructor(sink: WriteSink, limit = IN_FLIGHT_LIMIT) {
    this.#sink = sink;
    this.#limit = limit;
  }

  // Bytes handed to the sink and not yet parsed by it.
  get inFlight(): number {
    return this.#inFlight;
  }

  get queued(): number {
    return this.#queue.length - this.#head;
  }

  push(data: string | Uint8Array, notice: WriteNotice = {}): void {
    if (this.#disposed) {
      notice.parsed?.();
      return;
    }
    this.#queue.push({ data, notice });
    this.#drain();
  }

  // Drops what waits; every parse notice not given yet is given now.
  dispose(): void {
    this.#disposed = true;
    const waiting = this.#queue.slice(this.#head);
    this.#queue = [];
    this.#head = 0;
    // Each notice takes itself out of the set as it runs.
    for (const settle of [...this.#unparsed]) settle();
    for (const { notice } of waiting) notice.parsed?.();
  }

  #drain(): void {
    // A sink that completes inside write() must not start a second, interleaved drain.
    if (this.#draining) return;
    this.#draining = true;
    try {
      this.#drainNow();
    } finally {
      this.#draining = false;
    }
  }

  #drainNow(): void {
    while (!this.#disposed && this.#head < this.#queue.length) {
      const next = this.#queue[this.#head]!;
      const size = sizeOf(next.data);
      // A chunk larger than the limit still goes alone, once nothing else is in flight.
      if (this.#inFlight > 0 && this.#inFlight + size > this.#limit) break;
      this.#head++;
      this.#inFlight += size;
      const parsed = next.notice.parsed;
      const settle = parsed && (() => this.#unparsed.delete(settle!) && parsed());
      if (settle) this.#unparsed.add(settle);
      this.#sink.write(next.data, () => {
        if (this.#disposed) return;
        this.#inFlight -= size;
        settle?.();
        this.#drain();
      });
      next.notice.written?.();
    }
    if (this.#head === this.#queue.length) {
      this.#queue = [];
      this.#head = 0;
    } else if (this.#head > 1024) {
      this.#queue = this.#queue.slice(this.#head);
      this.#head = 0;
    }
  }
}
