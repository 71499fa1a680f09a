import { useSyncExternalStore } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import { getPrefs, type Theme } from '../stores/prefs';

const LIGHT_DESKTOP = '(prefers-color-scheme: light)';

const desktopIsLight = () => window.matchMedia?.(LIGHT_DESKTOP).matches ?? false;

// The palette shown: "system" takes the desktop's, and the dark one (no attribute) is the default.
// The windows' own background follows, so that the next start's first frame is in it too.
export function applyTheme(theme: Theme = getPrefs().theme): void {
  const root = document.documentElement;
  const shown = theme === 'system' ? (desktopIsLight() ? 'light' : null) : theme;
  if (shown === null) root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', shown);
  if (isDesktop) api.windowTheme(theme).catch(() => {});
}

// While the stored choice is "system", a change of the desktop's appearance changes the page's.
export function followDesktopTheme(): () => void {
  const query = window.matchMedia?.(LIGHT_DESKTOP);
  if (!query) return () => {};
  const onChange = () => {
    if (getPrefs().theme === 'system') applyTheme('system');
  };
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

const shownTheme = (): 'light' | 'dark' => (document.documentElement.dataset.theme === 'light' ? 'light' : 'dark');

function watchShownTheme(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  return () => observer.disconnect();
}

// The palette on the page, whichever choice put it there.
export function useShownTheme(): 'light' | 'dark' {
  return useSyncExternalStore(watchShownTheme, shownTheme);
}
