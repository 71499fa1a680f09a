import { killTerminal } from '../stores/running';

// "Stop 1 running agent", "Stop 2 running agents": counts terminals, not sessions.
export const stopAllLabel = (count: number): string => `Stop ${count} running agent${count === 1 ? '' : 's'}`;

// The palette's and the context menu's "Stop all": a terminal that cannot be stopped leaves the others going.
export async function stopAll(terminals: Iterable<string>): Promise<void> {
  await Promise.all([...terminals].map((id) => killTerminal(id).catch(() => {})));
}
