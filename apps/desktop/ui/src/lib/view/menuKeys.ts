import { useLayoutEffect, type KeyboardEvent, type RefObject } from 'react';
import { useFocusReturn } from './focusReturn';

const ITEMS = '[role="menuitem"]:not(:disabled), [role="option"]:not(:disabled)';

function itemsOf(menu: HTMLElement): HTMLElement[] {
  return [...menu.querySelectorAll<HTMLElement>(ITEMS)];
}

// The keys of a menu or listbox whose items hold the focus: the arrows move it (wrapping), Home and
// End go to the ends, Escape and Tab close it, and the focus then returns to what opened it.
export function onMenuKey(event: KeyboardEvent<HTMLElement>, close: () => void): void {
  const items = itemsOf(event.currentTarget);
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next: Record<string, number> = {
    ArrowDown: at < 0 ? 0 : (at + 1) % items.length,
    ArrowUp: at < 0 ? items.length - 1 : (at - 1 + items.length) % items.length,
    Home: 0,
    End: items.length - 1,
  };
  if (event.key === 'Escape' || event.key === 'Tab') {
    event.preventDefault();
    event.stopPropagation();
    close();
    return;
  }
  const to = next[event.key];
  if (to === undefined) return;
  event.preventDefault();
  items[to]?.focus();
}

// While `open`, the focus is inside the menu (on its chosen option, else its first item), and goes
// back to where it was when the menu closes.
export function useMenuFocus(open: boolean, menuRef: RefObject<HTMLElement | null>): void {
  useFocusReturn(open);
  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!open || !menu) return;
    const items = itemsOf(menu);
    (items.find((item) => item.getAttribute('aria-selected') === 'true') ?? items[0])?.focus({ preventScroll: true });
  }, [open, menuRef]);
}
