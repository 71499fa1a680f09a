import { useEffect, useRef, type DependencyList } from 'react';

// Asks whenever `deps` change and hands the answer, or the failure, on; an answer that comes after
// the component went away or its inputs changed is dropped. `ask` may return undefined: nothing to ask.
export function useCommand<T>(
  ask: () => Promise<T> | undefined,
  deps: DependencyList,
  onAnswer: (answer: T) => void,
  onFailure: (error: unknown) => void = () => {},
): void {
  // The handlers of the latest render: they are not inputs of the question.
  const handlers = useRef({ onAnswer, onFailure });
  handlers.current = { onAnswer, onFailure };
  useEffect(() => {
    const asked = ask();
    if (!asked) return;
    let current = true;
    asked.then(
      (answer) => {
        if (current) handlers.current.onAnswer(answer);
      },
      (error: unknown) => {
        if (current) handlers.current.onFailure(error);
      },
    );
    return () => {
      current = false;
    };
    // The caller names the inputs; the lint checks them where each call writes them.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}
