// A session runs at most two terminals, named after it: its agent's and its shell's.
export type TerminalKind = 'agent' | 'shell';

const kinds: readonly TerminalKind[] = ['agent', 'shell'];
const KIND_SUFFIX = new RegExp(`-(${kinds.join('|')})$`);

export const terminalId = (sessionId: string, kind: TerminalKind): string => `${sessionId}-${kind}`;

// Both of a session's terminal ids, the agent's first.
export const sessionTerminalIds = (sessionId: string): string[] => kinds.map((kind) => terminalId(sessionId, kind));

// The session a terminal belongs to.
export const sessionOfTerminal = (id: string): string => id.replace(KIND_SUFFIX, '');
