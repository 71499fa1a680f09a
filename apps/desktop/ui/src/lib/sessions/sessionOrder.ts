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

// A session in the page's order, with the texts the filter looks in already lower-cased.
export interface OrderedSession {
  session: Session;
  goal: string;
  project: string;
}

// The project filter and the state order, newest first within a state: done once per change of the
// sessions, so that a key in the text filter only matches.
export function orderSessions(sessions: readonly Session[], projectId: string | null): OrderedSession[] {
  return sessions
    .filter((s) => projectId === null || s.projectId === projectId)
    .map((s, at) => ({ s, at }))
    .sort((a, b) => rank(a.s.state) - rank(b.s.state) || b.s.createdAt - a.s.createdAt || a.at - b.at)
    .map(({ s }) => ({ session: s, goal: s.goal.toLowerCase(), project: s.projectName.toLowerCase() }));
}

// Those whose goal or project name contains the filter text, case aside; the order stays.
export function matchSessions(ordered: readonly OrderedSession[], filter: string): Session[] {
  const needle = filter.toLowerCase();
  const out: Session[] = [];
  for (const o of ordered)
    if (needle === '' || o.goal.includes(needle) || o.project.includes(needle)) out.push(o.session);
  return out;
}

// The sessions page's list: project filter, text filter, then state order, newest first within a state.
export function visibleSessions(sessions: readonly Session[], projectId: string | null, filter: string): Session[] {
  return matchSessions(orderSessions(sessions, projectId), filter);
}
