import { vi } from 'vitest';

// Stores read local storage when their module loads: seed the storage, then load them anew.
export async function freshStores(storage: Record<string, string> = {}) {
  vi.resetModules();
  localStorage.clear();
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  const [prefs, sessions, projects, theme] = await Promise.all([
    import('../lib/stores/prefs'),
    import('../lib/stores/sessions'),
    import('../lib/stores/projects'),
    import('../lib/view/theme'),
  ]);
  return { ...prefs, ...sessions, ...projects, ...theme };
}
