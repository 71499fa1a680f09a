import { useCallback, useEffect, useRef, useState } from 'react';

// How long a git call may run before its panel says so and offers to stop it.
export const SLOW_CALL_MS = 3000;

// Tracks the panel's calls: `slow` holds while one of them has been running for SLOW_CALL_MS or more.
export function useSlowCalls() {
  const [slowCount, setSlowCount] = useState(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const track = useCallback(<T>(call: Promise<T>): Promise<T> => {
    let flagged = false;
    const timer = setTimeout(() => {
      if (!mounted.current) return;
      flagged = true;
      setSlowCount((n) => n + 1);
    }, SLOW_CALL_MS);
    const settle = () => {
      clearTimeout(timer);
      if (flagged && mounted.current) setSlowCount((n) => n - 1);
    };
    call.then(settle, settle);
    return call;
  }, []);
  return { slow: slowCount > 0, track };
}
