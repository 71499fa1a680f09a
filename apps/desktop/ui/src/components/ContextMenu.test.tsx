import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedRecords } from '../test/records';
import { contextMenuPosition } from './contextMenuLayout';

describe('context menu position', () => {
  const viewport = { width: 1000, height: 700 };
  it.each<[string, { x: number; y: number }, number, { left: number; top: number }]>([
    ['room enough: at the pointer', { x: 100, y: 50 }, 13, { left: 100, top: 50 }],
    // 13 entries: 13 × 30 + 12 = 402 px tall; 232 px wide; both pulled 8 px inside.
    ['near the bottom-right corner: pulled left and up', { x: 990, y: 690 }, 13, { left: 760, top: 290 }],
    ['fewer entries are pulled up less', { x: 990, y: 690 }, 11, { left: 760, top: 350 }],
    ['never pushed right or down', { x: -20, y: -5 }, 13, { left: -20, top: -5 }],
  ])('%s', (_, pointer, entries, expected) => {
    expect(contextMenuPosition(pointer, entries, viewport)).toEqual(expected);
  });
});

async function mountMenu(running: string[] = []) {
  fakeDesk.respond('pty_running', () => running);
  const stores = await freshStores(storedRecords({ prefs: { onboarded: true } }));
  const { ContextMenu } = await import('./ContextMenu');
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <>
            <p>Some page text</p>
            <input aria-label="field" />
            <div contentEditable="true" data-testid="editable">
              <span>edit me</span>
            </div>
            <ContextMenu />
          </>
        ),
      },
    ],
    { initialEntries: ['/somewhere'] },
  );
  render(<RouterProvider router={router} />);
  return { ...stores, router, user: userEvent.setup() };
}

const entries = () =>
  [...screen.getByRole('menu').children].map((el) => (el.getAttribute('role') === 'separator' ? '—' : el.textContent));

function selectText(text: string) {
  const node = screen.getByText(text).firstChild!;
  const range = document.createRange();
  range.selectNodeContents(node);
  window.getSelection()!.removeAllRanges();
  window.getSelection()!.addRange(range);
}

describe('context menu', () => {
  it('opens without a selection on New session, and with one on Copy and a separator', async () => {
    await mountMenu();
    fireEvent.contextMenu(screen.getByText('Some page text'), { clientX: 10, clientY: 20 });
    expect(entries()).toEqual([
      'New sessionCtrl N',
      'Add project…',
      '—',
      'Home',
      'Sessions',
      'Projects',
      'SettingsCtrl ,',
      '—',
      'Light theme',
      'Reload window',
    ]);
    expect(screen.getByRole('menu')).toHaveStyle({ left: '10px', top: '20px' });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();

    selectText('Some page text');
    fireEvent.contextMenu(screen.getByText('Some page text'));
    expect(entries().slice(0, 3)).toEqual(['CopyCtrl C', '—', 'New sessionCtrl N']);
  });

  it('opened from the keyboard takes the focus, moves it with the arrows, and gives it back on Escape', async () => {
    const { user } = await mountMenu();
    const field = screen.getByRole('textbox', { name: 'field' });
    field.focus();
    // Shift+F10 or the Menu key: the menu is asked for at the focused element.
    const onPage = screen.getByText('Some page text');
    fireEvent.contextMenu(onPage);
    const items = screen.getAllByRole('menuitem');
    expect(items[0]).toHaveFocus();
    await user.keyboard('{End}');
    expect(items.at(-1)).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(items[0]).toHaveFocus();
    await user.keyboard('{ArrowDown}{ArrowDown}');
    expect(items[2]).toHaveTextContent('Home');
    expect(items[2]).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    await waitFor(() => expect(field).toHaveFocus());
  });

  it('copies the selection as it was when the menu opened', async () => {
    const { user } = await mountMenu();
    selectText('Some page text');
    fireEvent.contextMenu(screen.getByText('Some page text'));
    window.getSelection()!.removeAllRanges();
    await user.click(screen.getByRole('menuitem', { name: /Copy/ }));
    expect(await navigator.clipboard.readText()).toBe('Some page text');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['an input', () => screen.getByLabelText('field')],
    ['inside a contenteditable element', () => screen.getByText('edit me')],
  ])('leaves the web view its own menu in %s', async (_, target) => {
    await mountMenu();
    const notCancelled = fireEvent.contextMenu(target());
    expect(notCancelled).toBe(true);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('pulls itself inside the window near the corner, stop entry included', async () => {
    await mountMenu(['s1-agent', 's1-shell']);
    fireEvent.contextMenu(screen.getByText('Some page text'), { clientX: innerWidth - 2, clientY: innerHeight - 2 });
    await waitFor(() => expect(screen.getByRole('menuitem', { name: 'Stop 2 running agents' })).toBeInTheDocument());
    expect(entries()).toHaveLength(12);
    expect(screen.getByRole('menu')).toHaveStyle({
      left: `${innerWidth - 232 - 8}px`,
      top: `${innerHeight - (12 * 30 + 12) - 8}px`,
    });
  });

  it('runs an entry and closes; a click on a separator keeps it open, one outside closes it', async () => {
    const { user, router, getPrefs } = await mountMenu(['a-agent']);
    fireEvent.contextMenu(screen.getByText('Some page text'));
    await user.click(await screen.findByRole('menuitem', { name: 'Stop 1 running agent' }));
    expect(fakeDesk.callsOf('pty_kill').map((c) => c.args)).toEqual([{ id: 'a-agent' }]);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.contextMenu(screen.getByText('Some page text'));
    await user.click(screen.getAllByRole('separator')[0]!);
    await user.click(screen.getByRole('menuitem', { name: 'Sessions' }));
    expect(router.state.location.pathname).toBe('/sessions');

    fireEvent.contextMenu(screen.getByText('Some page text'));
    await user.click(screen.getByRole('menuitem', { name: 'Light theme' }));
    expect(getPrefs().theme).toBe('light');
    expect(document.documentElement.dataset.theme).toBe('light');

    fireEvent.contextMenu(screen.getByText('Some page text'));
    expect(screen.getByRole('menuitem', { name: 'Dark theme' })).toBeInTheDocument();
    await user.click(screen.getByText('Some page text'));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
