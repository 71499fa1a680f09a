// One local-storage key held in memory: read once at load, rewritten whole on every change.
import { useSyncExternalStore } from 'react';
import { noteStoredWrite } from './storageHealth';

export interface Store<T> {
  get(): T;
  // Replaces the value, writes the key and notifies every listener, in the order they subscribed.
  set(value: T): void;
  subscribe(listener: () => void): () => void;
  use(): T;
}

// Reads a key; text that is absent, not JSON, or JSON of the wrong kind gives the fallback.
export function readKey<T>(key: string, accept: (parsed: unknown) => T | undefined, fallback: () => T): T {
  let text: string | null;
  try {
    text = localStorage.getItem(key);
  } catch {
    return fallback();
  }
  if (text === null) return fallback();
  try {
    return accept(JSON.parse(text)) ?? fallback();
  } catch {
    return fallback();
  }
}

export function createStore<T>(
  key: string,
  initial: T,
  serialize: (value: T) => string = (value) => JSON.stringify(value),
): Store<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };
  const get = () => value;
  return {
    get,
    set(next: T) {
      value = next;
      let refused = false;
      try {
        localStorage.setItem(key, serialize(next));
      } catch (error) {
        // A refused write (quota) keeps the window's value; listeners still hear of it so every
        // view agrees, and the next successful write stores the whole value again.
        console.warn(`could not store ${key}:`, error);
        refused = true;
      }
      noteStoredWrite(refused);
      for (const listener of [...listeners]) listener();
    },
    subscribe,
    use: () => useSyncExternalStore(subscribe, get),
  };
}

export const asObject = (parsed: unknown): Record<string, unknown> | undefined =>
  typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : undefined;

// A list key read record by record. A record that fails its check is left out of the list and a
// field of the wrong kind takes its default; either way the stored text of every record the program
// has not replaced is what the next write stores, so reading never loses anything.
export interface RecordList<E> {
  load(): E[];
  store: Store<E[]>;
}

// `check` gives the record as the program uses it, or undefined when it cannot be used at all; it
// sees the records accepted before it (to refuse a second record with the same identity).
export function createRecordList<E extends object>(
  key: string,
  check: (stored: unknown, accepted: readonly E[]) => E | undefined,
): RecordList<E> {
  const storedForm = new WeakMap<E, unknown>();
  const read = () => {
    const parsed = readKey<unknown[]>(
      key,
      (value) => (Array.isArray(value) ? value : undefined),
      () => [],
    );
    const records: E[] = [];
    const skipped: unknown[] = [];
    for (const stored of parsed) {
      const record = check(stored, records);
      if (record === undefined) {
        skipped.push(stored);
      } else {
        storedForm.set(record, stored);
        records.push(record);
      }
    }
    return { records, skipped };
  };
  const { records: initial, skipped: unfit } = read();
  const store = createStore<E[]>(key, initial, (records) =>
    JSON.stringify([...records.map((record) => (storedForm.has(record) ? storedForm.get(record) : record)), ...unfit]),
  );
  return { load: () => read().records, store };
}
