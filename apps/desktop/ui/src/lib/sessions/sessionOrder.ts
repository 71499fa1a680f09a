import type { SessionState } from '../agents/agents';
import type { Session } from '../stores/sessions';

export const sessionStateOrder: readonly SessionState[] = [
  'waiting',
  'failed',
  'running',
  'queued',
  'blocked',
  'idle',
  'completed',
  'cancelled',
];

const rank = (state: SessionState) => {
  const at = sessionStateOrder.indexOf(state);
  return at < 0 ? sessionStateOrder.length : at;
};

// The sessions page's list: project filter, text filter, then state order, newest first within a state.
export function visibleSessions(sessions: readonly Session[], projectId: string | null, filter: string): Session[] {
  const needle = filter.toLowerCase();
  return sessions
    .filter((s) => projectId === null || s.projectId === projectId)
    .filter(
      (s) => needle === '' || s.goal.toLowerCase().includes(needle) || s.projectName.toLowerCase().includes(needle),
    )
    .map((s, at) => ({ s, at }))
    .sort((a, b) => rank(a.s.state) - rank(b.s.state) || b.s.createdAt - a.s.createdAt || a.at - b.at)
    .map(({ s }) => s);
}
