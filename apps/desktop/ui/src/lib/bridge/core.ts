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

// What a channel's handler returns: nothing, or a promise that settles once it has finished with the
// message (the native side holds back what follows until then).
export type ChannelHandler<T> = (message: T) => void | Promise<unknown>;

// A stream of messages from the native side. Messages that arrive before a handler is set are
// kept here, the one place that holds them (the page script hands each to the function it was
// given), and handed over, in order, once it is; held ones count as done for the flow control.
export class Channel<T = unknown> {
  readonly #handle: DeskChannelHandle;
  #handler: ChannelHandler<T> | undefined;
  #held: T[] = [];

  constructor(onmessage?: ChannelHandler<T>) {
    this.#handler = onmessage;
    this.#handle = desk().channel((message) => this.#receive(message as T));
  }

  set onmessage(handler: ChannelHandler<T>) {
    this.#handler = handler;
    const held = this.#held;
    this.#held = [];
    for (const message of held) handler(message);
  }

  get onmessage(): ChannelHandler<T> | undefined {
    return this.#handler;
  }

  // Nothing more arrives; the native side drops what it would still send.
  close(): void {
    this.#held = [];
    this.#handle.close();
  }

  #receive(message: T): void | Promise<unknown> {
    if (this.#handler && this.#held.length === 0) return this.#handler(message);
    this.#held.push(message);
  }

  toJSON(): string {
    return JSON.parse(JSON.stringify(this.#handle)) as string;
  }
}
