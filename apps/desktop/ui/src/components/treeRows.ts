import type { TreeEntry } from '../lib/bridge/types';

export interface ShownRow {
  entry: TreeEntry;
  depth: number;
}

export const matchesFilter = (name: string, filter: string): boolean =>
  filter === '' || name.toLowerCase().includes(filter.toLowerCase());

// The rows the tree shows, in order: every directory, the files whose name matches the filter, and
// the children of open directories whose listing has arrived.
export function shownRows(
  entries: readonly TreeEntry[],
  open: ReadonlySet<string>,
  children: ReadonlyMap<string, readonly TreeEntry[]>,
  filter: string,
): ShownRow[] {
  const rows: ShownRow[] = [];
  const walk = (list: readonly TreeEntry[], depth: number) => {
    for (const entry of list) {
      if (!entry.is_dir && !matchesFilter(entry.name, filter)) continue;
      rows.push({ entry, depth });
      const inside = entry.is_dir && open.has(entry.path) ? children.get(entry.path) : undefined;
      if (inside) walk(inside, depth + 1);
    }
  };
  walk(entries, 0);
  return rows;
}

// Paths below `dir` in a set or map of paths: a closed directory forgets what was open inside it.
export const isInside = (path: string, dir: string): boolean => path.startsWith(`${dir}/`);
