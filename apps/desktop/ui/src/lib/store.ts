// One local-storage key held in memory: read once at load, rewritten whole on every change.
import { useSyncExternalStore } from 'react';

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

export function createStore<T>(key: string, initial: T): Store<T> {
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
      try {
        localStorage.setItem(key, JSON.stringify(next));
      } catch (error) {
        // A refused write (quota) keeps the window's value; listeners still hear of it so every
        // view agrees, and the next successful write stores the whole value again.
        console.warn(`could not store ${key}:`, error);
      }
      for (const listener of [...listeners]) listener();
    },
    subscribe,
    use: () => useSyncExternalStore(subscribe, get),
  };
}

export const asArray = <E>(parsed: unknown): E[] | undefined => (Array.isArray(parsed) ? (parsed as E[]) : undefined);

export const asObject = (parsed: unknown): Record<string, unknown> | undefined =>
  typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : undefined;
