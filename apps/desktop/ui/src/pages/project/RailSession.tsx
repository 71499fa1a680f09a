import { agentKinds, stateOf } from '../../lib/agents/agents';
import type { Session } from '../../lib/stores/sessions';

export function RailSession({ session, onOpen }: { session: Session; onOpen: () => void }) {
  const state = stateOf(session);
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  return (
    <button type="button" className="srow" onClick={onOpen}>
      <span className={state.pulse ? 'dot pulse' : 'dot'} style={{ background: state.color }} />
      <span className="grow min-w-0">
        <span className="ellipsis min-w-0 rail-session-goal">{session.goal}</span>
        <span className="mono ellipsis min-w-0 rail-session-branch">{session.branch}</span>
      </span>
      <span title={agent.label} className="agent-dot" style={{ background: agent.color }} />
    </button>
  );
}
