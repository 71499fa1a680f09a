import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import type { AgentInfo, ToolInfo } from '../bridge/types';

export interface Detection {
  // Null until the answer arrives; a failed call gives an empty list.
  agents: AgentInfo[] | null;
  tools: ToolInfo[] | null;
  detect: () => void;
}

// Asks which agents and tools the machine has, once on mount and again on each detect().
export function useDetection(): Detection {
  const [agents, setAgents] = useState<AgentInfo[] | null>(null);
  const [tools, setTools] = useState<ToolInfo[] | null>(null);
  // Answers of an older round must not overwrite a newer one.
  const round = useRef(0);

  const detect = useCallback(() => {
    if (!isDesktop) return;
    const mine = ++round.current;
    setAgents(null);
    setTools(null);
    const settle = <T>(call: Promise<T[]>, set: (list: T[]) => void) =>
      call.then(
        (list) => mine === round.current && set(list),
        () => mine === round.current && set([]),
      );
    void settle(api.detectAgents(), setAgents);
    void settle(api.detectTools(), setTools);
  }, []);

  useEffect(() => {
    detect();
    return () => {
      // A counter, not a rendered node: the latest value is the one to move past.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      round.current++;
    };
  }, [detect]);

  return { agents, tools, detect };
}
