import { useEffect, useRef } from 'react';
import { frameShortcut, isInTerminal } from './frameKeys';

export interface ShortcutActions {
  togglePalette: () => void;
  navigate: (to: string) => void;
}

// Wherever the focus is, text fields and terminals included (see frameShortcut for the keys).
export function useShortcuts(actions: ShortcutActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = frameShortcut(event, isInTerminal(event.target));
      if (action === undefined) return;
      const { togglePalette, navigate } = latest.current;
      if (action === 'palette') togglePalette();
      else navigate(action === 'home' ? '/' : '/settings');
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
