import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { ageChangesIn, timeAgo } from './timeAgo';

const NOW = 1_700_000_000_000;
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

it.each([
  [0, '1s ago'],
  [-5_000, '1s ago'],
  [499, '1s ago'],
  [59_499, '59s ago'],
  [59_500, '60s ago'],
  [60_000, '1m ago'],
  [89_999, '1m ago'],
  [90_000, '2m ago'],
  [3_599_999, '60m ago'],
  [3_600_000, '1h ago'],
  [86_399_999, '24h ago'],
  [86_400_000, '1d ago'],
  [10 * 86_400_000, '10d ago'],
])('%i ms ago reads %s', (age, text) => {
  expect(timeAgo(NOW - age)).toBe(text);
});

it.each([
  [0, 500],
  [21_000, 500],
  [21_700, 800],
  [59_600, 400],
  [60_000, 30_000],
  [3_599_000, 1_000],
  [5_400_000, 3_600_000],
  [86_400_000, 43_200_000],
])('an age of %i ms may change in %i ms', (age, wait) => {
  expect(ageChangesIn(NOW - age)).toBe(wait);
  expect(timeAgo(NOW - age - wait + 1)).toBe(timeAgo(NOW - age));
});
