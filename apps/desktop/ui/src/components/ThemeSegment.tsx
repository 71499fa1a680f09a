import { setPref, type Theme } from '../lib/stores/prefs';
import { applyTheme } from '../lib/view/theme';
import { themeChoices } from './themeChoices';

// The theme picker of onboarding and settings: choosing stores the preference and applies it at once.
export function ThemeSegment({ current }: { current: Theme }) {
  return (
    <div className="seg">
      {themeChoices.map(({ theme, label, icon: Icon }) => (
        <button
          key={theme}
          type="button"
          className={current === theme ? 'active' : undefined}
          aria-pressed={current === theme}
          onClick={() => {
            setPref('theme', theme);
            applyTheme(theme);
          }}
        >
          <Icon size={12} className="seg-icon" />
          {label}
        </button>
      ))}
    </div>
  );
}
