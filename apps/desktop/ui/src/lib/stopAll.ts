import { ptyKill } from './commands';

// "Stop 1 running agent", "Stop 2 running agents": counts terminals, not sessions.
export const stopAllLabel = (count: number): string => `Stop ${count} running agent${count === 1 ? '' : 's'}`;

// The palette's and the context menu's "Stop all": a terminal that cannot be stopped leaves the others going.
export function stopAll(terminals: readonly string[]): void {
  for (const id of terminals) ptyKill(id).catch(() => {});
}
