import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import type { Theme } from '../lib/stores/prefs';

// The theme picker's segments, shared by onboarding and settings.
export const themeChoices: readonly { theme: Theme; label: string; icon: LucideIcon }[] = [
  { theme: 'system', label: 'System', icon: Monitor },
  { theme: 'dark', label: 'Dark', icon: Moon },
  { theme: 'light', label: 'Light', icon: Sun },
];
