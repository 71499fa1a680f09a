import { sessionTerminalIds } from './terminalIds';

// A session is live while either of its terminals is listed as running.
export const isSessionLive = (running: ReadonlySet<string>, id: string): boolean =>
  sessionTerminalIds(id).some((terminal) => running.has(terminal));

// "Stop 1 running agent", "Stop 2 running agents": counts terminals, not sessions.
export const stopAllLabel = (count: number): string => `Stop ${count} running agent${count === 1 ? '' : 's'}`;
