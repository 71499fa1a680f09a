import { useEffect, useState } from 'react';
import { ptyRunning, trayRefresh } from '../bridge/commands';
import { isSessionLive } from '../terminal/liveness';
import { isDesktop } from '../bridge/native';
import type { Session } from '../stores/sessions';
import { sessionOfTerminal } from '../terminal/terminalIds';
import type { TraySession } from '../bridge/types';

// Sessions with any terminal running; terminals of sessions no longer stored count as well.
export function countLive(running: readonly string[]): number {
  return new Set(running.map(sessionOfTerminal)).size;
}

export function traySessions(sessions: readonly Session[], running: readonly string[]): TraySession[] {
  const ids = new Set(running);
  return sessions.map((s) => ({
    id: s.id,
    goal: s.goal,
    project: s.projectName,
    agent: s.agent === 'claude' ? 'Claude' : 'Codex',
    branch: s.branch,
    live: isSessionLive(ids, s.id),
  }));
}

export const TRAY_SYNC_MS = 3_000;

// Tells the tray which sessions are live and answers how many are; a report that is no longer
// `current` when the running list arrives sends nothing, so a newer list is never overwritten.
export async function reportToTray(
  sessions: readonly Session[],
  current: () => boolean = () => true,
): Promise<number | null> {
  const running = await ptyRunning();
  if (!current()) return null;
  await trayRefresh(traySessions(sessions, running));
  return countLive(running);
}

// Keeps the menu-bar tray told of every session: now, every 3 s, and at once whenever the list
// changes. Returns the live count.
export function useTraySync(sessions: readonly Session[]): number {
  const [live, setLive] = useState(0);
  useEffect(() => {
    if (!isDesktop) return;
    let stopped = false;
    const pass = async () => {
      try {
        const count = await reportToTray(sessions, () => !stopped);
        if (count !== null) setLive(count);
      } catch {
        // The tray keeps its last list; the next pass starts afresh.
      }
    };
    void pass();
    const timer = setInterval(() => void pass(), TRAY_SYNC_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [sessions]);
  return live;
}
