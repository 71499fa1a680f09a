import { useEffect, useState, type RefObject } from 'react';

// Hover that also ends when the pointer's next move lands outside the element. A child removed
// under the pointer (an action that hides itself) takes its leave event with it, so a pointer that
// then leaves in one jump would otherwise leave the element looking hovered.
export function useHover(ref: RefObject<HTMLElement | null>) {
  const [hovered, setHovered] = useState(false);
  useEffect(() => {
    if (!hovered) return;
    const onOver = (event: MouseEvent) => {
      const element = ref.current;
      if (!element || !(event.target instanceof Node) || !element.contains(event.target)) setHovered(false);
    };
    const end = () => setHovered(false);
    document.addEventListener('mouseover', onOver, true);
    document.documentElement.addEventListener('mouseleave', end);
    window.addEventListener('blur', end);
    return () => {
      document.removeEventListener('mouseover', onOver, true);
      document.documentElement.removeEventListener('mouseleave', end);
      window.removeEventListener('blur', end);
    };
  }, [hovered, ref]);
  return {
    hovered,
    onMouseEnter: () => setHovered(true),
    onMouseLeave: () => setHovered(false),
  };
}
