import { isAgentKind } from '../agents/agentKindOf';
import { DEFAULT_AGENT, sessionStates, type AgentKind, type SessionState } from '../agents/agents';
import { sessionBranchName } from '../git/branchName';
import { isBool, isText, isTime, orDefault } from './fieldChecks';
import { asObject, createRecordList } from './store';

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

const isState = (value: unknown): value is SessionState => isText(value) && Object.hasOwn(sessionStates, value);

// A session needs its own id and its project's; every other field falls back to what a new one has.
function checkSession(stored: unknown, accepted: readonly Session[]): Session | undefined {
  const r = asObject(stored);
  if (!r || !isText(r.id) || r.id === '' || !isText(r.projectId)) return undefined;
  if (accepted.some((s) => s.id === r.id)) return undefined;
  return {
    id: r.id,
    projectId: r.projectId,
    projectName: orDefault(r.projectName, isText, ''),
    goal: orDefault(r.goal, isText, ''),
    agent: orDefault(r.agent, isAgentKind, DEFAULT_AGENT),
    worktree: orDefault(r.worktree, isBool, false),
    branch: orDefault(r.branch, isText, 'main'),
    state: orDefault(r.state, isState, 'queued'),
    createdAt: orDefault(r.createdAt, isTime, 0),
  };
}

// Newest first.
const sessionsList = createRecordList(SESSIONS_KEY, checkSession);
const sessionsStore = sessionsList.store;

export const loadSessions = (): Session[] => sessionsList.load();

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

// A worktree session whose branch name was taken in the repository takes the name it got instead.
export function setSessionBranch(id: string, branch: string): void {
  const sessions = sessionsStore.get();
  if (!sessions.some((s) => s.id === id && s.branch !== branch)) return;
  sessionsStore.set(sessions.map((s) => (s.id === id ? { ...s, branch } : s)));
}

export function deleteSession(id: string): void {
  sessionsStore.set(sessionsStore.get().filter((s) => s.id !== id));
}

export const sessionsOfProject = (projectId: string): Session[] =>
  sessionsStore.get().filter((s) => s.projectId === projectId);
