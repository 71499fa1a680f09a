import { useState } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import { useCommand } from '../bridge/useCommand';
import { getPrefs } from '../stores/prefs';

// How a session page opens: "run" shows its terminal view (which spawns the agent unless it is
// alive); "hold" waits for the user's Start; "checking" while asking whether the agent is alive.
export type Opening = 'run' | 'hold' | 'checking';

// With autoStart off a session opens held, unless its agent already runs: that one is shown.
export function useOpening(agentTerminal: string): Opening {
  const [opening, setOpening] = useState<Opening>(() => (getPrefs().autoStart || !isDesktop ? 'run' : 'checking'));
  useCommand(
    () => (opening === 'checking' ? api.ptyAlive(agentTerminal).catch(() => false) : undefined),
    [agentTerminal, opening],
    (alive) => setOpening(alive ? 'run' : 'hold'),
  );
  return opening;
}
