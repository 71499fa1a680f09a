import { sessionTerminalIds } from './terminalIds';

// A session is live while either of its terminals is listed as running.
export const isSessionLive = (running: ReadonlySet<string>, id: string): boolean =>
  sessionTerminalIds(id).some((terminal) => running.has(terminal));
