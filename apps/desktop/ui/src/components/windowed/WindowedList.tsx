import { useVirtualizer, type Range } from '@tanstack/react-virtual';
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type Key, type ReactNode } from 'react';
import { offsetWithin, scrollParentOf } from './scrollParent';
import { measureRow, observeViewport, rowsKeeping } from '../../lib/view/viewport';

export interface WindowedListProps {
  count: number;
  renderRow: (index: number) => ReactNode;
  getKey: (index: number) => Key;
  // Height until a row of its kind has been measured; rows of one kind then share that height.
  estimate: number;
  // Rows of one kind may differ in height (wrapped text): each drawn row is measured.
  uneven?: boolean | undefined;
  kindOf?: ((index: number) => string) | undefined;
  overscan?: number;
  className?: string | undefined;
  style?: CSSProperties | undefined;
}

const oneKind = () => '';

// A list inside a scrolling box that draws only the rows in view (and a few beyond), with the rest
// of its height kept as space, so that its cost follows the window rather than the data.
export function WindowedList({
  count,
  renderRow,
  getKey,
  estimate,
  kindOf = oneKind,
  overscan = 8,
  uneven = false,
  className,
  style,
}: WindowedListProps) {
  const listRef = useRef<HTMLDivElement>(null);
  const [scrollEl, setScrollEl] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  const heights = useRef(new Map<string, number>());
  // The row holding the focus stays drawn, so scrolling away does not drop the focus.
  const focused = useRef<number | null>(null);

  const kindRef = useRef(kindOf);
  kindRef.current = kindOf;
  // Handed over once: a key function made anew on each render would have every row placed again.
  const keyRef = useRef(getKey);
  keyRef.current = getKey;
  const itemKey = useCallback((i: number) => keyRef.current(i), []);
  const estimateSize = useCallback((i: number) => heights.current.get(kindRef.current(i)) ?? estimate, [estimate]);

  const rangeExtractor = useCallback((range: Range) => rowsKeeping(range, focused.current), []);

  const virtualizer = useVirtualizer<HTMLElement, HTMLDivElement>({
    count,
    getScrollElement: () => scrollEl,
    estimateSize,
    getItemKey: itemKey,
    overscan,
    scrollMargin: margin,
    rangeExtractor,
    observeElementRect: observeViewport,
    measureElement: (element, entry, instance) => {
      const size = measureRow(element, entry, instance);
      if (element.offsetHeight > 0) heights.current.set(kindRef.current(instance.indexFromElement(element)), size);
      return size;
    },
  });

  useLayoutEffect(() => {
    if (listRef.current) setScrollEl(scrollParentOf(listRef.current));
  }, []);

  // Content above the list moves it within the scrolling box.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || !scrollEl) return;
    const place = () => setMargin(Math.round(offsetWithin(list, scrollEl)));
    place();
    scrollEl.addEventListener('scroll', place, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
    observer?.observe(scrollEl);
    if (scrollEl.firstElementChild) observer?.observe(scrollEl.firstElementChild);
    return () => {
      scrollEl.removeEventListener('scroll', place);
      observer?.disconnect();
    };
  });

  const items = virtualizer.getVirtualItems();
  const first = items[0]?.start ?? margin;
  const trackFocus = (target: EventTarget | null) => {
    const row = target instanceof Element ? target.closest('[data-index]') : null;
    focused.current = row ? Number(row.getAttribute('data-index')) : null;
  };
  return (
    <div
      ref={listRef}
      className={className}
      style={{ ...style, position: 'relative', height: virtualizer.getTotalSize() }}
      onFocus={(e) => trackFocus(e.target)}
      onBlur={() => (focused.current = null)}
    >
      <div style={{ transform: `translateY(${first - margin}px)` }}>
        {items.map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            // Even rows: one row of each kind is measured, the others take its height.
            ref={uneven || !heights.current.has(kindOf(item.index)) ? virtualizer.measureElement : undefined}
          >
            {renderRow(item.index)}
          </div>
        ))}
      </div>
    </div>
  );
}
