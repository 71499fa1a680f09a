import { useCallback, useState } from 'react';

// A list under the pointer keeps the layout it had when the pointer came in, so a control never
// slides under a still pointer (a second click would hit the next row's); it catches up when the
// pointer leaves.
export function useHoldWhilePointed<T>(current: T) {
  const [held, setHeld] = useState<{ value: T } | null>(null);
  const hold = useCallback(() => setHeld((old) => old ?? { value: current }), [current]);
  const release = useCallback(() => setHeld(null), []);
  return { shown: held ? held.value : current, hold, release };
}
