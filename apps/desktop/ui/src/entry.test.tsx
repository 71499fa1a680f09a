import { act, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import type { Root } from 'react-dom/client';
import { storedRecords } from './test/records';

vi.mock('./pages', async () => (await import('./test/pageStubs')).pageStubs);

let root: Root | undefined;
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
  window.history.replaceState(null, '', '/');
});

async function start(url: string, storage = storedRecords({ prefs: { onboarded: true } })) {
  vi.resetModules();
  for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
  window.history.replaceState(null, '', url);
  const container = document.body.appendChild(document.createElement('div'));
  const { startApp } = await import('./entry');
  await act(async () => {
    root = startApp(container);
  });
}

it.each([
  ['/?panel=tray', 'tray', false],
  ['/settings?panel=tray', 'tray', false],
  ['/settings', 'settings', true],
  ['/index.html', 'home', true],
  ['/project/p1?panel=other', 'project', true],
])('%s shows the %s page, frame %s', async (url, name, framed) => {
  await start(url);
  expect(screen.getByTestId('page')).toHaveTextContent(name);
  expect(screen.queryByRole('banner') !== null).toBe(framed);
});

it('keeps the query when it maps the page file to the start route', async () => {
  await start('/index.html?panel=tray');
  expect(window.location.pathname + window.location.search).toBe('/?panel=tray');
  expect(screen.getByTestId('page')).toHaveTextContent('tray');
});

it('applies the stored theme before the first render', async () => {
  await start('/?panel=tray', storedRecords({ prefs: { theme: 'light' } }));
  expect(document.documentElement.getAttribute('data-theme')).toBe('light');
});
