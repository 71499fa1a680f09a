import { api } from '../bridge/commands';
import type { AgentInfo } from '../bridge/types';

// What a session page says when its agent could not start because the machine does not have it.
export interface MissingAgent {
  title: string;
  found: string;
}

export function describeMissing(info: AgentInfo): MissingAgent {
  const title = `${info.display_name} is not installed`;
  if (info.path) return { title, found: `Found ${info.path}, which did not run.` };
  return { title, found: `No ${info.kind} program was found on the search path.` };
}

// Asks detection about `kind` once its start failed: a missing agent, or null when it is there
// (the failure is then the start's own) or detection cannot tell.
export async function missingAgent(kind: string): Promise<MissingAgent | null> {
  try {
    const list = await api.detectAgents();
    const info = Array.isArray(list) ? list.find((agent) => agent.kind === kind) : undefined;
    return info && !info.installed ? describeMissing(info) : null;
  } catch {
    return null;
  }
}
