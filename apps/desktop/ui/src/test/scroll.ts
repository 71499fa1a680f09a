import { fireEvent } from '@testing-library/react';

// Scrolls a box as a user would; jsdom lays nothing out, so rows keep the heights they were given.
export function scrollBox(box: Element, top: number): void {
  box.scrollTop = top;
  fireEvent.scroll(box);
}

// The scrolling box that holds an element.
export function boxOf(el: Element): HTMLElement {
  for (let node = el.parentElement; node; node = node.parentElement) {
    if (node.style.overflowY === 'auto') return node;
  }
  throw new Error('no scrolling box');
}
