// The element whose scrolling moves `el`: the nearest ancestor that scrolls vertically, else the page.
export function scrollParentOf(el: HTMLElement): HTMLElement {
  for (let node = el.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

// The layout position of an element's top in the page, whatever any box is scrolled to.
function layoutTop(el: HTMLElement): number {
  let top = 0;
  for (let node: Element | null = el; node instanceof HTMLElement; node = node.offsetParent) top += node.offsetTop;
  return top;
}

// Where `el` starts inside the scrolled content of `parent`.
export function offsetWithin(el: HTMLElement, parent: HTMLElement): number {
  if (parent === document.scrollingElement || parent === document.documentElement) return layoutTop(el);
  return layoutTop(el) - layoutTop(parent) - parent.clientTop;
}
