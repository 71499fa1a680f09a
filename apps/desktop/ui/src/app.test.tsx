import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { expect, it, vi } from 'vitest';
import { fakeDesk } from './test/fakeDesk';
import { freshStores } from './test/fresh';

vi.mock('@xterm/xterm', async () => ({ Terminal: (await import('./test/fakeXterm')).FakeTerminal }));
vi.mock('@xterm/addon-fit', async () => ({ FitAddon: (await import('./test/fakeXterm')).FakeFitAddon }));
vi.mock('@xterm/addon-webgl', async () => ({ WebglAddon: (await import('./test/fakeXterm')).FakeWebglAddon }));

// Preferences an older or newer version may have stored: the whole main window, real pages and
// palette included, must still come up, and the settings page that can mend them must be reachable.
it('the main window with strange stored preferences shows its pages and settings, writing nothing', async () => {
  const text = JSON.stringify({
    onboarded: true,
    agent: 'gemini',
    theme: 'solarized',
    sessionsLayout: 'grid',
    worktree: 1,
    wrapLines: 'no',
  });
  for (const cmd of ['pty_running', 'detect_agents', 'detect_tools']) fakeDesk.respond(cmd, () => []);
  await freshStores({ 'vorn.prefs.v1': text });
  const { routes } = await import('./routes');
  const router = createMemoryRouter(routes, { initialEntries: ['/'] });
  render(<RouterProvider router={router} />);
  await act(async () => {});
  expect(screen.getByRole('banner')).toBeInTheDocument();

  const user = userEvent.setup();
  await user.keyboard('{Control>}k{/Control}');
  expect(screen.getByText(/Default agent: Claude/)).toBeInTheDocument();
  await user.keyboard('{Escape}{Control>},{/Control}');
  expect(router.state.location.pathname).toBe('/settings');
  expect(await screen.findByRole('heading', { name: 'Settings' })).toBeInTheDocument();
  await act(async () => router.navigate('/sessions'));
  expect(router.state.location.pathname).toBe('/sessions');
  expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
  expect(localStorage.getItem('vorn.prefs.v1')).toBe(text);
});
