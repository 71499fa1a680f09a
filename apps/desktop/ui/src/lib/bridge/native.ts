// The one way from the page to the native side: guarded by isDesktop, through the bridge module.
import type { PtyEvent } from './types';

export const isDesktop: boolean = typeof window !== 'undefined' && '__DESK__' in window;

// Whether the desktop composites the page through a GPU's GL; false under a software rasteriser,
// where WebGL is emulated on the CPU.
export const gpuComposited: boolean =
  isDesktop && (window as Window & { __DESK_COMPOSITED__?: boolean }).__DESK_COMPOSITED__ === true;

export class NotDesktop extends Error {
  constructor() {
    super('Not running inside the desktop app');
    this.name = 'NotDesktop';
  }
}

type Bridge = typeof import('./core');
let bridge: Promise<Bridge> | undefined;

// Loaded on first use; a failed load is retried by the next call rather than cached.
function loadBridge(): Promise<Bridge> {
  bridge ??= import('./core').catch((error: unknown) => {
    bridge = undefined;
    throw error;
  });
  return bridge;
}

export async function invokeCommand<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  if (!isDesktop) throw new NotDesktop();
  const { invoke } = await loadBridge();
  return invoke<T>(cmd, args);
}

export interface SpawnArgs {
  id: string;
  cwd: string;
  program: string;
  args: string[];
  cols: number;
  rows: number;
}

// What hears a terminal's events. It may return a promise that settles once the event has been consumed:
// the terminal's output then flows no faster than that.
export type PtyEventHandler = (event: PtyEvent) => void | Promise<unknown>;

// Aborting `signal` closes the channel, whose later events are dropped.
async function invokeWithEvents<T>(
  cmd: string,
  args: Record<string, unknown>,
  onEvent: PtyEventHandler,
  signal?: AbortSignal,
): Promise<T> {
  if (!isDesktop) throw new NotDesktop();
  const { invoke, Channel } = await loadBridge();
  const channel = new Channel<PtyEvent>();
  channel.onmessage = onEvent;
  if (signal?.aborted) channel.close();
  else signal?.addEventListener('abort', () => channel.close(), { once: true });
  return invoke<T>(cmd, { ...args, onEvent: channel });
}

export const spawnPty = (args: SpawnArgs, onEvent: PtyEventHandler, signal?: AbortSignal): Promise<null> =>
  invokeWithEvents<null>('pty_spawn', { ...args }, onEvent, signal);

export interface AttachArgs {
  id: string;
  cols: number;
  rows: number;
}

// Takes over a running terminal's output: answers the output it has kept (Base64, or null when the id
// is unknown), and every later event goes to `onEvent`, none to the view that had it before. Events may
// arrive before the answer.
export const attachPty = (args: AttachArgs, onEvent: PtyEventHandler, signal?: AbortSignal): Promise<string | null> =>
  invokeWithEvents<string | null>('pty_attach', { ...args }, onEvent, signal);
