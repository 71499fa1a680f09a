import { useEffect, useState } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import type { AgentInfo } from '../bridge/types';

// Detection runs programs, so one answer serves every composer for a while.
const FRESH_MS = 30_000;
let asked: { at: number; answer: Promise<AgentInfo[]> } | undefined;

function detected(): Promise<AgentInfo[]> {
  if (!asked || Date.now() - asked.at > FRESH_MS) {
    asked = { at: Date.now(), answer: api.detectAgents().catch(() => []) };
  }
  return asked.answer;
}

// What detection found of `kind`: undefined until it answers or when it cannot tell.
export function useAgentPresence(kind: string): AgentInfo | undefined {
  const [info, setInfo] = useState<AgentInfo | undefined>(undefined);
  useEffect(() => {
    if (!isDesktop) return;
    let gone = false;
    void detected().then((list) => {
      if (!gone && Array.isArray(list)) setInfo(list.find((agent) => agent.kind === kind));
    });
    return () => {
      gone = true;
    };
  }, [kind]);
  return info;
}
