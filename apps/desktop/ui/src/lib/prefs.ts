import { asObject, createStore, readKey } from './store';
import type { AgentKind } from './agents';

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
  agent: 'claude',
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

// Stored keys override the defaults; keys this program does not know are kept and written back.
const prefsStore = createStore<Prefs>(
  PREFS_KEY,
  readKey(
    PREFS_KEY,
    (parsed) => {
      const stored = asObject(parsed);
      return stored && ({ ...defaultPrefs, ...stored } as Prefs);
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
