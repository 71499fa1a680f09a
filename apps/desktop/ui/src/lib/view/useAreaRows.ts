import { useVirtualizer, type Range } from '@tanstack/react-virtual';
import { EDITOR_LINE_HEIGHT } from '../editor/editorMetrics';
import { measureRow, observeViewport, rowsKeeping } from './viewport';

const OVERSCAN = 10;

// The editor's rows follow the text area's own scrolling. Rows of wrapped text are measured once
// drawn; `keep` names a row that stays drawn out of view.
export function useAreaRows(
  area: HTMLElement | null,
  count: number,
  paddingStart: number,
  { measured = false, keep }: { measured?: boolean; keep?: () => number | null } = {},
) {
  return useVirtualizer<HTMLElement, HTMLElement>({
    count,
    getScrollElement: () => area,
    estimateSize: () => EDITOR_LINE_HEIGHT,
    paddingStart,
    overscan: OVERSCAN,
    observeElementRect: observeViewport,
    ...(measured && { measureElement: measureRow }),
    ...(keep && {
      rangeExtractor: (range: Range) => rowsKeeping(range, keep()),
    }),
  });
}
