// Assertions that say what was expected and what was seen.
import { isDeepStrictEqual, inspect } from 'node:util';
import { sleep } from './processes.mjs';

export class Failure extends Error {
  constructor(what, expected, seen) {
    super(what);
    this.name = 'Failure';
    this.expected = expected;
    this.seen = seen;
  }
}

export function show(value) {
  return typeof value === 'string' ? JSON.stringify(value) : inspect(value, { depth: 6, breakLength: 120 });
}

export function expectEqual(seen, expected, what) {
  if (!isDeepStrictEqual(seen, expected)) throw new Failure(what, show(expected), show(seen));
}

export function expectMatch(seen, pattern, what) {
  if (typeof seen !== 'string' || !pattern.test(seen)) throw new Failure(what, `text matching ${pattern}`, show(seen));
}

export function expectTrue(condition, what, expected, seen) {
  if (!condition) throw new Failure(what, expected, show(seen));
}

// A wait's time limit only catches a hang: whatever a test asks, it waits at least this long, as a
// machine whose every core is busy takes many times the idle time, and lateness is no fault.
export const HANG_GUARD_MS = 30000;

// Polls `probe` until `accept` takes its value; on timeout fails with the last value seen.
export async function waitFor(probe, { accept = Boolean, timeout = HANG_GUARD_MS, interval = 100, what, expected }) {
  timeout = Math.max(timeout, HANG_GUARD_MS);
  const deadline = Date.now() + timeout;
  let seen;
  let error;
  for (;;) {
    try {
      seen = await probe();
      error = undefined;
      if (accept(seen)) return seen;
    } catch (e) {
      error = e;
    }
    if (Date.now() >= deadline) {
      const last = error ? `error: ${error.message ?? error}` : show(seen);
      throw new Failure(`${what} (waited ${timeout} ms)`, expected ?? 'a value the check accepts', last);
    }
    await sleep(interval);
  }
}
