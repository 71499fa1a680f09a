import { useRef } from 'react';

// The list given at the last render while it holds the same items in the same order, so that what is
// drawn from it (kept by identity) is not drawn again.
export function useSameList<T>(list: readonly T[]): readonly T[] {
  const kept = useRef(list);
  const last = kept.current;
  if (last !== list && (last.length !== list.length || last.some((item, at) => item !== list[at]))) kept.current = list;
  return kept.current;
}
