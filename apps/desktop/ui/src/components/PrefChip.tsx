import type { ReactNode } from 'react';
import { setPref, usePrefs, type Prefs } from '../lib/stores/prefs';

type SwitchPref = { [K in keyof Prefs]: Prefs[K] extends boolean ? K : never }[keyof Prefs];

// A header chip that turns an on-or-off preference over, pressed while it is on.
export function PrefChip({ pref, title, children }: { pref: SwitchPref; title: string; children: ReactNode }) {
  const on = usePrefs()[pref];
  return (
    <button
      type="button"
      className={on ? 'chip on' : 'chip'}
      title={title}
      aria-pressed={on}
      onClick={() => setPref(pref, !on)}
    >
      {children}
    </button>
  );
}
