// Flow control between a terminal's output stream and xterm.js: xterm.js discards input once tens of
// megabytes wait inside it, so only a bounded amount is handed over at a time and the rest waits here.

export interface WriteSink {
  write(data: string | Uint8Array, callback?: () => void): void;
}

interface Pending {
  data: string | Uint8Array;
  // Runs once the data has been handed to the sink.
  written?: () => void;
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

  push(data: string | Uint8Array, written?: () => void): void {
    if (this.#disposed) return;
    this.#queue.push({ data, written });
    this.#drain();
  }

  dispose(): void {
    this.#disposed = true;
    this.#queue = [];
    this.#head = 0;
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
      this.#sink.write(next.data, () => {
        if (this.#disposed) return;
        this.#inFlight -= size;
        this.#drain();
      });
      next.written?.();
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
