import { isAgentKind } from '../agents/agentKindOf';
import { DEFAULT_AGENT, type AgentKind } from '../agents/agents';
import { isBool, isTextOrNull, oneOf } from './fieldChecks';
import { asObject, createStore, readKey } from './store';

export type Theme = 'system' | 'dark' | 'light';

export interface Prefs {
  agent: AgentKind;
  worktree: boolean;
  background: boolean;
  lastProjectId: string | null;
  theme: Theme;
  sessionsLayout: 'board' | 'list';
  sessionsProject: string | null;
  wrapLines: boolean;
  lineNumbers: boolean;
  autoStart: boolean;
  keepRunningOnClose: boolean;
  onboarded: boolean;
}

export const defaultPrefs: Readonly<Prefs> = Object.freeze({
  agent: DEFAULT_AGENT,
  worktree: true,
  background: false,
  lastProjectId: null,
  theme: 'system',
  sessionsLayout: 'board',
  sessionsProject: null,
  wrapLines: false,
  lineNumbers: true,
  autoStart: true,
  keepRunningOnClose: true,
  onboarded: false,
});

export const PREFS_KEY = 'vorn.prefs.v1';

// What each key may hold; a stored value that fails its check (an agent or theme this version
// does not have, a number for a switch) is read as the default and replaced by the next write.
const prefChecks: { readonly [K in keyof Prefs]: (value: unknown) => boolean } = {
  agent: isAgentKind,
  worktree: isBool,
  background: isBool,
  lastProjectId: isTextOrNull,
  theme: oneOf('system', 'dark', 'light'),
  sessionsLayout: oneOf('board', 'list'),
  sessionsProject: isTextOrNull,
  wrapLines: isBool,
  lineNumbers: isBool,
  autoStart: isBool,
  keepRunningOnClose: isBool,
  onboarded: isBool,
};

// Stored keys override the defaults; keys this program does not know are kept and written back.
function readPrefs(stored: Record<string, unknown>): Prefs {
  const fitting = Object.entries(stored).filter(
    ([key, value]) => !Object.hasOwn(prefChecks, key) || prefChecks[key as keyof Prefs](value),
  );
  return { ...defaultPrefs, ...Object.fromEntries(fitting) } as Prefs;
}

const prefsStore = createStore<Prefs>(
  PREFS_KEY,
  readKey(
    PREFS_KEY,
    (parsed) => {
      const stored = asObject(parsed);
      return stored && readPrefs(stored);
    },
    () => ({ ...defaultPrefs }),
  ),
);

export const usePrefs = (): Prefs => prefsStore.use();
export const getPrefs = (): Prefs => prefsStore.get();
export const subscribePrefs = prefsStore.subscribe;

export function setPref<K extends keyof Prefs>(key: K, value: Prefs[K]): void {
  const current = prefsStore.get();
  if (current[key] === value) return;
  prefsStore.set({ ...current, [key]: value });
}

export function resetPrefs(): void {
  prefsStore.set({ ...defaultPrefs, onboarded: prefsStore.get().onboarded });
}
