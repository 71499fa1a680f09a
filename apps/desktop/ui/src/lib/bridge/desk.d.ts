// The bridge global that the desktop framework's page script defines before the page's own scripts.
// Its JSON form is the handle text "__CHANNEL__:<n>"; once closed, its messages are dropped.
export interface DeskChannelHandle {
  close(): void;
}

export interface DeskBridge {
  invoke(cmd: string, args: Record<string, unknown> | Uint8Array, options?: unknown): Promise<unknown>;
  // A handler may return a promise: the delivery counts as done, for the native side's flow control,
  // once it settles.
  channel(handler: (message: unknown) => unknown): DeskChannelHandle;
}

declare global {
  interface Window {
    __DESK__?: DeskBridge;
  }
}
