// Whether what the stores write reaches the disk. The web engine keeps local storage from a process
// of its own and tells the page of no failed write, so a little after each write the native side is
// asked whether the data folder still takes writes. The first failure is told once and stays told.
import { useSyncExternalStore } from 'react';
import { invokeCommand, isDesktop } from '../bridge/native';

interface StorageCheck {
  folder: string;
  error: string | null;
}

// Writes close together are checked once.
export const STORAGE_CHECK_DELAY = 1000;

let watching = false;
let warning: string | null = null;
let pending = false;
let refusedMeanwhile = false;
const listeners = new Set<() => void>();

export const storageWarningText = (folder: string) =>
  `Vorn cannot save its data in ${folder}: changes made now will be lost when it quits`;

function tell(text: string) {
  warning = text;
  for (const listener of [...listeners]) listener();
}

async function check() {
  const refused = refusedMeanwhile;
  refusedMeanwhile = false;
  try {
    const result = await invokeCommand<StorageCheck>('storage_check', {});
    if (warning === null && (result.error !== null || refused)) tell(storageWarningText(result.folder));
  } catch {
    // No answer says nothing about the disk.
  } finally {
    pending = false;
  }
}

// The windows' pages watch from their start; elsewhere (tests of other parts) writes go unchecked.
export function watchStorage(): void {
  watching = true;
}

// Called after every write of a store; `refused` when the page's own storage refused it (quota).
export function noteStoredWrite(refused: boolean): void {
  if (!watching || !isDesktop || warning !== null) return;
  refusedMeanwhile ||= refused;
  if (pending) return;
  pending = true;
  setTimeout(() => void check(), STORAGE_CHECK_DELAY);
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
};

export const useStorageWarning = (): string | null => useSyncExternalStore(subscribe, () => warning);
