import { sessionStates } from '../../lib/agents/agents';
import type { Session } from '../../lib/stores/sessions';

export const stateOf = (s: Session) => sessionStates[s.state] ?? sessionStates.queued;
