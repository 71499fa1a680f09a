// The terminals that run, as this page knows them. Its own spawns, kills and the Exit that reaches a
// view keep it current; the native side is asked when the page loads, and again by `checkRunning`
// while a terminal runs that no view of this page listens to (its Exit reaches no channel here).
import { useSyncExternalStore } from 'react';
import { api } from '../bridge/commands';
import {
  attachPty,
  isDesktop,
  spawnPty,
  type AttachArgs,
  type PtyEventHandler,
  type SpawnArgs,
} from '../bridge/native';

let running: ReadonlySet<string> = new Set();
// Whether an answer of `pty_running` has come; until then the set says nothing of other terminals.
let known = false;
const listeners = new Set<() => void>();

// Every change the page makes itself is numbered, so that an answer asked before it does not undo it.
let changes = 0;
const changedAt = new Map<string, number>();
// One question at a time: a caller while one is out waits for its answer.
let asking: Promise<void> | undefined;

// The view that hears each terminal's events: natively only the channel opened last receives them.
const heardBy = new Map<string, object>();

const notify = () => {
  for (const listener of [...listeners]) listener();
};

function mark(id: string, live: boolean): void {
  changedAt.set(id, ++changes);
  if (running.has(id) === live) return;
  const next = new Set(running);
  if (live) next.add(id);
  else next.delete(id);
  running = next;
  notify();
}

// Asks the native side; what changed here since the question keeps its newer state.
export function refreshRunning(): Promise<void> {
  asking ??= ask().finally(() => {
    asking = undefined;
  });
  return asking;
}

async function ask(): Promise<void> {
  const asked = changes;
  const ids = await api.ptyRunning();
  if (!Array.isArray(ids)) return;
  const untouched = (id: string) => (changedAt.get(id) ?? 0) <= asked;
  const answer = new Set(ids);
  const next = new Set([...running].filter((id) => answer.has(id) || !untouched(id)));
  for (const id of answer) if (untouched(id)) next.add(id);
  const same = next.size === running.size && [...next].every((id) => running.has(id));
  if (same && known) return;
  known = true;
  running = next;
  notify();
}

// Asks only where no event can tell: before the first answer, or while a running terminal has no view.
export function checkRunning(): Promise<void> {
  if (known && [...running].every((id) => heardBy.has(id))) return Promise.resolve();
  return refreshRunning();
}

// The first view to read the set asks for it, inside the desktop app only.
let seeded = false;
export const subscribeRunning = (listener: () => void) => {
  if (!seeded && isDesktop) {
    seeded = true;
    refreshRunning().catch(() => {});
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
};

export const getRunning = (): ReadonlySet<string> => running;
export const runningKnown = (): boolean => known;
export const useRunning = (): ReadonlySet<string> => useSyncExternalStore(subscribeRunning, getRunning);
export const useTerminalRunning = (id: string): boolean =>
  useSyncExternalStore(subscribeRunning, () => running.has(id));

// A view's handler, wrapped so that an Exit it hears ends its terminal here; once the view closes its
// channel, or a later view takes the terminal over, it no longer speaks for it.
function listen(id: string, onEvent: PtyEventHandler, signal?: AbortSignal) {
  const token = {};
  let exited = false;
  heardBy.set(id, token);
  const drop = () => {
    if (heardBy.get(id) === token) heardBy.delete(id);
  };
  signal?.addEventListener('abort', drop, { once: true });
  if (signal?.aborted) drop();
  const handler: PtyEventHandler = (event) => {
    if (event.type === 'Exit' && heardBy.get(id) === token) {
      exited = true;
      mark(id, false);
    }
    return onEvent(event);
  };
  // The answer may come after the Exit it preceded natively.
  const answered = (live: boolean) => {
    if (heardBy.get(id) === token && !exited) mark(id, live);
  };
  return { handler, answered, drop };
}

export async function spawnTerminal(args: SpawnArgs, onEvent: PtyEventHandler, signal?: AbortSignal): Promise<null> {
  const view = listen(args.id, onEvent, signal);
  try {
    const answer = await spawnPty(args, view.handler, signal);
    view.answered(true);
    return answer;
  } catch (error) {
    view.drop();
    throw error;
  }
}

// Null for an id the native side does not hold, which then runs no longer.
export async function attachTerminal(
  args: AttachArgs,
  onEvent: PtyEventHandler,
  signal?: AbortSignal,
): Promise<string | null> {
  const view = listen(args.id, onEvent, signal);
  try {
    const tail = await attachPty(args, view.handler, signal);
    view.answered(tail !== null);
    if (tail === null) view.drop();
    return tail;
  } catch (error) {
    view.drop();
    throw error;
  }
}

const killed = new Set<(id: string) => void>();
// Who keeps something per terminal hears of each kill, to give it back.
export const onTerminalKilled = (listener: (id: string) => void): (() => void) => {
  killed.add(listener);
  return () => killed.delete(listener);
};

export async function killTerminal(id: string): Promise<void> {
  try {
    await api.ptyKill(id);
  } finally {
    mark(id, false);
    for (const listener of [...killed]) listener(id);
  }
}
