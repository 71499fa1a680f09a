import { useEffect, useRef } from 'react';

export interface ShortcutActions {
  togglePalette: () => void;
  navigate: (to: string) => void;
}

// Command or Control with K, N or ",", wherever the focus is, text fields included.
export function useShortcuts(actions: ShortcutActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.metaKey && !event.ctrlKey) return;
      const { togglePalette, navigate } = latest.current;
      switch (event.key.toLowerCase()) {
        case 'k':
          togglePalette();
          break;
        case 'n':
          navigate('/');
          break;
        case ',':
          navigate('/settings');
          break;
        default:
          return;
      }
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
