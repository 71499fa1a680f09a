import { useEffect, useReducer } from 'react';
import { ageChangesIn, timeAgo } from '../lib/text/timeAgo';

// A relative age that keeps itself current: it re-renders only itself, when its text may change.
export function Age({ at }: { at: number }) {
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const timer = setTimeout(tick, ageChangesIn(at));
    return () => clearTimeout(timer);
  });
  return <>{timeAgo(at)}</>;
}
