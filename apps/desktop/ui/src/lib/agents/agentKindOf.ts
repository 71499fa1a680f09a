import { agentKinds, type AgentKindInfo, type AgentKind } from './agents';

// Detection also reports agents the app cannot run (gemini): those have no kind here.
export const agentKindOf = (kind: string): AgentKindInfo | undefined =>
  Object.hasOwn(agentKinds, kind) ? agentKinds[kind as AgentKind] : undefined;
