export interface Searchable {
  group: string;
  label: string;
  detail?: string;
}

// Items whose "label detail group" text contains the query, earliest match first; ties keep their
// order. The query is lower-cased but not trimmed, so a leading space must match a space.
export function filterPalette<T extends Searchable>(items: readonly T[], query: string): T[] {
  if (query.trim() === '') return [...items];
  const needle = query.toLowerCase();
  return items
    .map((item) => ({ item, at: `${item.label} ${item.detail ?? ''} ${item.group}`.toLowerCase().indexOf(needle) }))
    .filter(({ at }) => at >= 0)
    .sort((a, b) => a.at - b.at)
    .map(({ item }) => item);
}
