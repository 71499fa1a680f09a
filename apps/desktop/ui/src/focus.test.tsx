import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { expect, it } from 'vitest';
import { fakeDesk } from './test/fakeDesk';
import { freshStores } from './test/fresh';
import { storedProject, storedRecords, storedSession } from './test/records';

// Where the focus lands when an overlay closes, with the real frame and pages.
const goalBox = () => screen.getByRole('textbox', { name: 'Session goal' });
const palette = () => screen.queryByRole('dialog', { name: 'Command palette' });
const projectChip = () => screen.getByRole('button', { name: /alpha/, expanded: false });

async function mount(path: string) {
  fakeDesk.respond('pty_running', () => []);
  await freshStores(
    storedRecords({
      prefs: { onboarded: true, lastProjectId: 'a' },
      projects: [storedProject('a', 'alpha'), storedProject('b', 'beta')],
      sessions: [storedSession('s1', { projectId: 'a' })],
    }),
  );
  const { routes } = await import('./routes');
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  await act(async () => {});
  return router;
}

it.each<[string, string, (user: UserEvent) => Promise<void>, () => HTMLElement]>([
  [
    'the palette opened from the goal box, closed with Escape',
    '/',
    async (user) => {
      await user.click(goalBox());
      await user.keyboard('{Control>}k{/Control}');
      expect(screen.getByRole('textbox', { name: 'Search' })).toHaveFocus();
      await user.keyboard('{Escape}');
    },
    goalBox,
  ],
  [
    'the palette’s New session while on the home page',
    '/',
    async (user) => {
      await user.click(screen.getByTitle('Search everything'));
      await user.click(within(palette()!).getByRole('button', { name: /New session/ }));
    },
    goalBox,
  ],
  [
    'a project picked in the composer’s menu',
    '/',
    async (user) => {
      await user.click(projectChip());
      await user.click(screen.getByRole('option', { name: /beta/ }));
    },
    goalBox,
  ],
  [
    'the composer’s menu closed with Escape',
    '/',
    async (user) => {
      await user.click(projectChip());
      await user.keyboard('{Escape}');
    },
    projectChip,
  ],
  [
    'the context menu after one of its entries',
    '/',
    async (user) => {
      await user.click(goalBox());
      fireEvent.contextMenu(screen.getByText('What should an agent work on?'));
      await user.click(screen.getByRole('menuitem', { name: /Light theme/ }));
    },
    goalBox,
  ],
  [
    'the sessions filter’s clear button',
    '/sessions',
    async (user) => {
      await user.type(screen.getByPlaceholderText('Filter…'), 'goal');
      await user.click(screen.getByTitle('Clear filter'));
    },
    () => screen.getByPlaceholderText('Filter…'),
  ],
])('focus after %s', async (_, path, steps, expected) => {
  await mount(path);
  const user = userEvent.setup();
  await steps(user);
  await act(async () => {});
  expect(palette()).toBeNull();
  expect(expected()).toHaveFocus();
});

it.each([
  ['{Control>}n{/Control}', '/'],
  ['{Control>},{/Control}', '/settings'],
])('%s with the palette open changes the page and closes the palette', async (keys, to) => {
  const router = await mount('/sessions');
  const user = userEvent.setup();
  await user.keyboard('{Control>}k{/Control}');
  expect(palette()).not.toBeNull();
  await user.keyboard(keys);
  expect(router.state.location.pathname).toBe(to);
  expect(palette()).toBeNull();
});
