import type { AgentKind, SessionState } from './agents';
import { sessionBranchName } from './branchName';
import { asArray, createStore, readKey } from './store';

export interface Session {
  id: string;
  projectId: string;
  projectName: string;
  goal: string;
  agent: AgentKind;
  worktree: boolean;
  branch: string;
  state: SessionState;
  createdAt: number;
}

export type NewSession = Pick<Session, 'projectId' | 'projectName' | 'goal' | 'agent' | 'worktree'>;

export const SESSIONS_KEY = 'vorn.sessions.v1';

// Newest first.
export const loadSessions = (): Session[] => readKey(SESSIONS_KEY, asArray<Session>, () => []);

const sessionsStore = createStore<Session[]>(SESSIONS_KEY, loadSessions());

export const useSessions = (): Session[] => sessionsStore.use();
export const getSessions = (): Session[] => sessionsStore.get();
export const subscribeSessions = sessionsStore.subscribe;

export function createSession(input: NewSession): Session {
  const session: Session = {
    id: crypto.randomUUID(),
    projectId: input.projectId,
    projectName: input.projectName,
    goal: input.goal,
    agent: input.agent,
    worktree: input.worktree,
    branch: input.worktree ? sessionBranchName() : 'main',
    state: 'queued',
    createdAt: Date.now(),
  };
  sessionsStore.set([session, ...sessionsStore.get()]);
  return session;
}

export function deleteSession(id: string): void {
  sessionsStore.set(sessionsStore.get().filter((s) => s.id !== id));
}

export const sessionsOfProject = (projectId: string): Session[] =>
  sessionsStore.get().filter((s) => s.projectId === projectId);
