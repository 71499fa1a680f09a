import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { StorageWarning } from '../../components/StorageWarning';
import { fakeDesk } from '../../test/fakeDesk';
import { STORAGE_CHECK_DELAY, watchStorage } from './storageHealth';
import { createStore } from './store';

const settle = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const patiently = { timeout: 20 * STORAGE_CHECK_DELAY };

describe('stored data that does not reach the disk', () => {
  it('is told once, with the data folder, after writes the folder refused', async () => {
    let folderOk = true;
    fakeDesk.respond('storage_check', () => ({
      folder: '/home/ann/.local/share/vorn',
      error: folderOk ? null : 'Read-only file system (os error 30)',
    }));
    watchStorage();
    const store = createStore('vorn.test.v1', 0);
    render(<StorageWarning />);
    const checks = () => fakeDesk.callsOf('storage_check').length;

    // Writes close together are one check; a folder that takes writes says nothing.
    store.set(1);
    store.set(2);
    await waitFor(() => expect(checks()).toBe(1), patiently);
    await settle(STORAGE_CHECK_DELAY * 2);
    expect(checks()).toBe(1);
    expect(screen.queryByRole('alert')).toBeNull();

    folderOk = false;
    store.set(3);
    expect(await screen.findByRole('alert', {}, patiently)).toHaveTextContent(
      'Vorn cannot save its data in /home/ann/.local/share/vorn: changes made now will be lost when it quits',
    );
    // The window's own value stays what was set: nothing it holds is dropped.
    expect(store.get()).toBe(3);

    // Once told, later writes ask no more, and a dismissed warning stays away.
    store.set(4);
    await settle(STORAGE_CHECK_DELAY * 2);
    expect(checks()).toBe(2);
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('alert')).toBeNull();
  }, 60_000);
});
