// The bridge global that the desktop framework's page script defines before the page's own scripts.
// Its JSON form is the handle text "__CHANNEL__:<n>".
export type DeskChannelHandle = object;

export interface DeskBridge {
  invoke(cmd: string, args: Record<string, unknown> | Uint8Array, options?: unknown): Promise<unknown>;
  channel(handler: (message: unknown) => void): DeskChannelHandle;
}

declare global {
  interface Window {
    __DESK__?: DeskBridge;
  }
}
