// A stand-in for the desktop framework's bridge global that records every call.
import type { DeskBridge } from '../lib/bridge/desk';

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown> | Uint8Array;
  options?: unknown;
}

type Responder = (args: Record<string, unknown> | Uint8Array) => unknown;

export class FakeDesk implements DeskBridge {
  calls: RecordedCall[] = [];
  #responders = new Map<string, Responder>();
  #channels = new Map<string, (message: unknown) => unknown>();
  #nextChannel = 1;

  // A responder's return value resolves the call; a throw rejects it with the thrown value.
  respond(cmd: string, responder: Responder): void {
    this.#responders.set(cmd, responder);
  }

  invoke(cmd: string, args: Record<string, unknown> | Uint8Array, options?: unknown): Promise<unknown> {
    this.calls.push(options === undefined ? { cmd, args } : { cmd, args, options });
    const responder = this.#responders.get(cmd);
    if (!responder) return Promise.resolve(null);
    try {
      return Promise.resolve(responder(args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  channel(handler: (message: unknown) => unknown): { close(): void; toJSON(): string } {
    const handle = `__CHANNEL__:${this.#nextChannel++}`;
    this.#channels.set(handle, handler);
    return { close: () => this.#channels.delete(handle), toJSON: () => handle };
  }

  // Delivers a message as the native side would, to the channel with that handle text; answers what
  // the handler returned (a promise when it finishes later).
  emit(handle: string, message: unknown): unknown {
    const handler = this.#channels.get(handle);
    if (!handler) throw new Error(`no channel ${handle}`);
    return handler(JSON.parse(JSON.stringify(message)));
  }

  // Whether the page still holds the channel (not closed).
  isOpen(handle: string): boolean {
    return this.#channels.has(handle);
  }

  callsOf(cmd: string): RecordedCall[] {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  reset(): void {
    this.calls = [];
    this.#responders.clear();
    this.#channels.clear();
    this.#nextChannel = 1;
  }
}

export const fakeDesk = new FakeDesk();
