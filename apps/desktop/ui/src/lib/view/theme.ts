import { getPrefs, type Theme } from '../stores/prefs';

// "system" shows the dark palette: no rule follows the system's appearance setting.
export function applyTheme(theme: Theme = getPrefs().theme): void {
  const root = document.documentElement;
  if (theme === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', theme);
}
