import { useLayoutEffect, useRef, type RefObject } from 'react';

const focusIsLost = () => {
  const active = document.activeElement;
  return active === null || active === document.body || !active.isConnected;
};

// While `open`, an overlay holds the focus (on `focusOnOpen` when given); when it closes, the focus
// goes back to where it was, unless an action has meanwhile put it somewhere of its own.
export function useFocusReturn(open: boolean, focusOnOpen?: RefObject<HTMLElement | null>): void {
  const target = useRef(focusOnOpen);
  target.current = focusOnOpen;
  useLayoutEffect(() => {
    if (!open) return;
    const before = document.activeElement;
    target.current?.current?.focus({ preventScroll: true });
    return () => {
      // Once the overlay's nodes are gone, so the focus they held reads as lost.
      queueMicrotask(() => {
        if (before instanceof HTMLElement && before.isConnected && focusIsLost()) before.focus({ preventScroll: true });
      });
    };
  }, [open]);
}
