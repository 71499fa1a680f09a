import { useSyncExternalStore } from 'react';

const REDUCED = '(prefers-reduced-motion: reduce)';

// Whether something moving is worth drawing: the page shown, its window focused, and no wish for
// less motion. An unfocused, hidden or covered window would otherwise spend a core on frames no one
// looks at.
export function motionAllowed(): boolean {
  const reduced = window.matchMedia?.(REDUCED).matches ?? false;
  return !reduced && !document.hidden && document.hasFocus();
}

// Calls `onChange` whenever `motionAllowed` may have changed; returns the undo.
export function watchMotion(onChange: () => void): () => void {
  const reduced = window.matchMedia?.(REDUCED);
  window.addEventListener('focus', onChange);
  window.addEventListener('blur', onChange);
  document.addEventListener('visibilitychange', onChange);
  reduced?.addEventListener('change', onChange);
  return () => {
    window.removeEventListener('focus', onChange);
    window.removeEventListener('blur', onChange);
    document.removeEventListener('visibilitychange', onChange);
    reduced?.removeEventListener('change', onChange);
  };
}

export function useMotionAllowed(): boolean {
  return useSyncExternalStore(watchMotion, motionAllowed);
}

// The stylesheet's own animations (pulsing dots, spinners) hold still under the class "still".
export function pauseAnimationsWhenStill(root: HTMLElement = document.documentElement): () => void {
  const mark = () => root.classList.toggle('still', !motionAllowed());
  mark();
  return watchMotion(mark);
}
