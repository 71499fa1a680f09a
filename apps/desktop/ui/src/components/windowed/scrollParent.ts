// The element whose scrolling moves `el`: the nearest ancestor that scrolls vertically, else the page.
export function scrollParentOf(el: HTMLElement): HTMLElement {
  for (let node = el.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

// Where `el` starts inside the scrolled content of `parent`.
export function offsetWithin(el: HTMLElement, parent: HTMLElement): number {
  const top = el.getBoundingClientRect().top;
  if (parent === document.scrollingElement || parent === document.documentElement) return top + window.scrollY;
  return top - parent.getBoundingClientRect().top - parent.clientTop + parent.scrollTop;
}
