import { afterEach, expect, it, vi } from 'vitest';
import { freshStores } from '../../test/fresh';

// A stand-in for the web view's media queries: which ones match, and a way to change them.
function fakeMedia(matching: Set<string>) {
  const listeners = new Map<string, Set<() => void>>();
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return matching.has(query);
    },
    addEventListener: (_: string, fn: () => void) => listeners.set(query, (listeners.get(query) ?? new Set()).add(fn)),
    removeEventListener: (_: string, fn: () => void) => listeners.get(query)?.delete(fn),
  }));
  return (query: string, on: boolean) => {
    if (on) matching.add(query);
    else matching.delete(query);
    for (const fn of listeners.get(query) ?? []) fn();
  };
}

const LIGHT = '(prefers-color-scheme: light)';
const REDUCED = '(prefers-reduced-motion: reduce)';

afterEach(() => vi.unstubAllGlobals());

it('"System" shows the desktop\'s palette and follows its changes; a chosen palette stays put', async () => {
  const change = fakeMedia(new Set([LIGHT]));
  const s = await freshStores({ 'vorn.prefs.v1': '{"theme":"system"}' });
  const root = document.documentElement;
  s.applyTheme();
  const stop = s.followDesktopTheme();
  expect(root.dataset.theme).toBe('light');
  change(LIGHT, false);
  expect(root.hasAttribute('data-theme')).toBe(false);
  s.setPref('theme', 'light');
  s.applyTheme('light');
  change(LIGHT, true);
  change(LIGHT, false);
  expect(root.dataset.theme).toBe('light');
  stop();
});

it('animations hold still while the window is unfocused or hidden, or less motion is asked for', async () => {
  const change = fakeMedia(new Set());
  const { pauseAnimationsWhenStill } = await import('./motion');
  const focused = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  const root = document.documentElement;
  const stop = pauseAnimationsWhenStill(root);
  expect(root).not.toHaveClass('still');
  focused.mockReturnValue(false);
  window.dispatchEvent(new Event('blur'));
  expect(root).toHaveClass('still');
  focused.mockReturnValue(true);
  window.dispatchEvent(new Event('focus'));
  expect(root).not.toHaveClass('still');
  change(REDUCED, true);
  expect(root).toHaveClass('still');
  change(REDUCED, false);
  const hidden = vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
  document.dispatchEvent(new Event('visibilitychange'));
  expect(root).toHaveClass('still');
  hidden.mockRestore();
  stop();
  root.classList.remove('still');
});
