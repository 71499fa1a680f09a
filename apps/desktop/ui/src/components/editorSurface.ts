import type { KeyboardEvent } from 'react';

// What the editor hands each of the surfaces that hold its text (a text area, a window of lines, the
// drawn lines of a text that cannot be changed).
export interface EditorSurfaceProps {
  label: string;
  // Handed the scrolling box, as a text area's host is handed the text area.
  attach: (el: HTMLElement | null) => void;
  onScroll: () => void;
  // Keys the surface does not take itself.
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}
