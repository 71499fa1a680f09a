// The page's client of the desktop bridge; loaded on demand as a chunk of its own.
import type { DeskBridge, DeskChannelHandle } from './desk';

function desk(): DeskBridge {
  const bridge = window.__DESK__;
  if (!bridge) throw new Error('desktop bridge unavailable');
  return bridge;
}

// Channels travel as their handle text; undefined keys vanish, which the native side reads as absent.
function wireArgs(args: Record<string, unknown>): Record<string, unknown> {
  return JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
}

export function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | Uint8Array = {},
  options?: unknown,
): Promise<T> {
  const payload = args instanceof Uint8Array ? args : wireArgs(args);
  return desk().invoke(cmd, payload, options) as Promise<T>;
}

// A stream of messages from the native side. Messages that arrive before a handler is set are
// kept and handed over, in order, once it is.
export class Channel<T = unknown> {
  readonly #handle: DeskChannelHandle;
  #handler: ((message: T) => void) | undefined;
  #held: T[] = [];

  constructor(onmessage?: (message: T) => void) {
    this.#handler = onmessage;
    this.#handle = desk().channel((message) => this.#receive(message as T));
  }

  set onmessage(handler: (message: T) => void) {
    this.#handler = handler;
    const held = this.#held;
    this.#held = [];
    for (const message of held) handler(message);
  }

  get onmessage(): ((message: T) => void) | undefined {
    return this.#handler;
  }

  #receive(message: T): void {
    if (this.#handler && this.#held.length === 0) this.#handler(message);
    else this.#held.push(message);
  }

  toJSON(): string {
    return JSON.parse(JSON.stringify(this.#handle)) as string;
  }
}
