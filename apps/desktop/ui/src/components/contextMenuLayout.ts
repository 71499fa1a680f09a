export const MENU_WIDTH = 232;
const ENTRY_HEIGHT = 30;
const MENU_PADDING = 12;
const EDGE = 8;

// Pulls the menu left or up so it stays 8 px inside the window; never pushes it right or down.
// The height is an estimate: every entry and separator counts as 30 px.
export function contextMenuPosition(
  pointer: { x: number; y: number },
  entryCount: number,
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const height = entryCount * ENTRY_HEIGHT + MENU_PADDING;
  return {
    left: Math.min(pointer.x, viewport.width - MENU_WIDTH - EDGE),
    top: Math.min(pointer.y, viewport.height - height - EDGE),
  };
}

// Right-clicks in text fields keep the web view's own menu (spelling, paste, ...).
export function keepsNativeMenu(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element?.closest('input, textarea, [contenteditable="true"]') != null;
}
