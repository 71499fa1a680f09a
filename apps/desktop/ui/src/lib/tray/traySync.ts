import { useEffect } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import type { TraySession } from '../bridge/types';
import { checkRunning, getRunning, runningKnown, useRunning } from '../stores/running';
import type { Session } from '../stores/sessions';
import { isSessionLive } from '../terminal/liveness';
import { sessionOfTerminal } from '../terminal/terminalIds';

// Sessions with any terminal running; terminals of sessions no longer stored count as well.
export function countLive(running: Iterable<string>): number {
  return new Set([...running].map(sessionOfTerminal)).size;
}

export function traySessions(sessions: readonly Session[], running: Iterable<string>): TraySession[] {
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

// Tells the tray which sessions are live; nothing while the running terminals are not yet known.
export async function reportToTray(sessions: readonly Session[]): Promise<void> {
  if (runningKnown()) await api.trayRefresh(traySessions(sessions, getRunning()));
}

// Keeps the menu-bar tray told of every session: now, every 3 s, and at once whenever the list
// changes. A pass overtaken by a change of the list sends nothing. Returns the live count.
export function useTraySync(sessions: readonly Session[]): number {
  const running = useRunning();
  useEffect(() => {
    if (!isDesktop) return;
    let stopped = false;
    const pass = async () => {
      try {
        await checkRunning();
        if (!stopped) await reportToTray(sessions);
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
  return countLive(running);
}
