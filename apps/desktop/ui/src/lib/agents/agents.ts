// The agent kinds and session states as every page shows them.

export type AgentKind = 'claude' | 'codex';

export interface AgentKindInfo {
  kind: AgentKind;
  label: string;
  color: string;
  soft: string;
  glow: string;
}

export const agentKinds: Readonly<Record<AgentKind, AgentKindInfo>> = {
  claude: {
    kind: 'claude',
    label: 'Claude',
    color: 'var(--claude)',
    soft: 'var(--claude-soft)',
    glow: 'var(--claude-glow)',
  },
  codex: { kind: 'codex', label: 'Codex', color: 'var(--codex)', soft: 'var(--codex-soft)', glow: 'var(--codex-glow)' },
};

// In the order the pickers show them.
export const agentList: readonly AgentKindInfo[] = Object.values(agentKinds);

// What a new user starts with, and what a stored agent this version does not have is read as.
export const DEFAULT_AGENT: AgentKind = 'claude';

export type SessionState = 'queued' | 'blocked' | 'running' | 'waiting' | 'idle' | 'completed' | 'failed' | 'cancelled';

export interface SessionStateInfo {
  label: string;
  color: string;
  pulse: boolean;
}

export const sessionStates: Readonly<Record<SessionState, SessionStateInfo>> = {
  queued: { label: 'Queued', color: 'var(--fg-3)', pulse: false },
  blocked: { label: 'Blocked', color: 'var(--fg-3)', pulse: false },
  running: { label: 'Running', color: 'var(--live)', pulse: false },
  waiting: { label: 'Waiting', color: 'var(--wait)', pulse: true },
  idle: { label: 'Idle', color: 'var(--git)', pulse: false },
  completed: { label: 'Done', color: 'var(--live)', pulse: false },
  failed: { label: 'Failed', color: 'var(--err)', pulse: false },
  cancelled: { label: 'Cancelled', color: 'var(--fg-3)', pulse: false },
};

// How a session's state is shown; a state this version does not know shows as queued.
export const stateOf = (session: { state: SessionState }): SessionStateInfo =>
  sessionStates[session.state] ?? sessionStates.queued;
