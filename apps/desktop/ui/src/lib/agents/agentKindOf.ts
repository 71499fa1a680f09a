import { agentKinds, type AgentKindInfo, type AgentKind } from './agents';

// Detection also reports agents the app cannot run (gemini): those have no kind here.
export const isAgentKind = (value: unknown): value is AgentKind =>
  typeof value === 'string' && Object.hasOwn(agentKinds, value);

export const agentKindOf = (kind: string): AgentKindInfo | undefined =>
  isAgentKind(kind) ? agentKinds[kind] : undefined;
