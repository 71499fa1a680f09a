// What desk's page scripts see of the page's window: WebKit's handler for the bridge's messages, which
// answers each with a text, and the bridge the scripts define.
interface DeskMessageHandler {
  postMessage(message: Record<string, string>): Promise<string>;
}

interface DeskChannel {
  readonly id: number;
  close(): void;
  toJSON(): string;
  toString(): string;
}

interface DeskBridge {
  invoke(cmd: unknown, args: unknown, options?: unknown): Promise<unknown>;
  channel(handler: (message: unknown) => unknown): DeskChannel;
}

interface Window {
  webkit?: { messageHandlers?: { desk?: DeskMessageHandler } };
  __DESK__?: DeskBridge;
}
