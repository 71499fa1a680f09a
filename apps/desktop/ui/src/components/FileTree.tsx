import { Search, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../lib/bridge/commands';
import { errorText } from '../lib/bridge/errorText';
import type { TreeEntry } from '../lib/bridge/types';
import { useCommand } from '../lib/bridge/useCommand';
import { TreeRow } from './TreeRow';
import { isInside, matchesFilter, shownRows } from './treeRows';
import { WindowedList } from './windowed/WindowedList';

export interface FileTreeProps {
  root: string;
  selected: string | null;
  onSelect: (path: string) => void;
}

// A project folder listed lazily, one directory level per opened row, with a name filter.
export function FileTree({ root, selected, onSelect }: FileTreeProps) {
  const [entries, setEntries] = useState<TreeEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [filter, setFilter] = useState('');
  // Open directories and the listings they got, by path; a listing is asked for once per opening.
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const [children, setChildren] = useState<ReadonlyMap<string, readonly TreeEntry[]>>(new Map());
  const requested = useRef(new Set<string>());
  const filterRef = useRef(filter);
  filterRef.current = filter;

  useCommand(
    () => {
      setEntries(null);
      setError(null);
      // Another root must not keep this one's open folders.
      setOpen(new Set());
      setChildren(new Map());
      requested.current = new Set();
      return api.listDir(root);
    },
    [root],
    (list) => {
      setEntries(list);
      // A listing that arrives while a filter is set shows its top-level folders open.
      if (filterRef.current !== '') setOpen(new Set(list.filter((e) => e.is_dir).map((e) => e.path)));
    },
    (e) => setError(errorText(e)),
  );

  useEffect(() => {
    for (const dir of open) {
      if (requested.current.has(dir)) continue;
      const asked = requested.current;
      asked.add(dir);
      // An answer for a folder since closed, or of another root, is dropped.
      const settle = (list: readonly TreeEntry[]) =>
        requested.current === asked && asked.has(dir) && setChildren((m) => new Map(m).set(dir, list));
      api.listDir(root, dir).then(settle, () => settle([]));
    }
  }, [open, root]);

  const toggle = (dir: string) => {
    if (!open.has(dir)) {
      setOpen(new Set(open).add(dir));
      return;
    }
    // Closing keeps this folder's listing but forgets what was open and listed inside it, as its
    // rows would be made afresh.
    const outside = (path: string) => !isInside(path, dir);
    setOpen(new Set([...open].filter((path) => path !== dir && outside(path))));
    setChildren(new Map([...children].filter(([path]) => outside(path))));
    for (const path of [...requested.current]) if (!outside(path)) requested.current.delete(path);
  };

  const rows = useMemo(() => shownRows(entries ?? [], open, children, filter), [entries, open, children, filter]);
  const topShown = entries?.some((e) => e.is_dir || matchesFilter(e.name, filter)) ?? false;

  return (
    <div className="tree">
      <div className="find">
        <Search size={12.5} className="faint find-icon" aria-hidden="true" />
        <input
          className="input find-input"
          placeholder="Find file…"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          style={{ paddingRight: filter ? 28 : 10 }}
        />
        {filter && (
          <button type="button" className="icon-btn find-clear" title="Clear" onClick={() => setFilter('')}>
            <X size={12} />
          </button>
        )}
      </div>
      {/* Inline, as for every windowed list: its scrolling box is found by this style, in tests too. */}
      <div className="tree-list" style={{ overflowY: 'auto' }}>
        {error !== null && <div className="meta err p-10">{error}</div>}
        {error === null && entries === null && <div className="meta faint p-10">Reading…</div>}
        <WindowedList
          count={rows.length}
          getKey={(i) => rows[i]!.entry.path}
          estimate={28}
          renderRow={(i) => {
            const { entry, depth } = rows[i]!;
            return (
              <TreeRow
                entry={entry}
                depth={depth}
                open={open.has(entry.path)}
                selected={entry.path === selected}
                onClick={() => (entry.is_dir ? toggle(entry.path) : onSelect(entry.path))}
              />
            );
          }}
        />
        {entries !== null && !topShown && <div className="meta faint p-10">Nothing matches “{filter}”.</div>}
      </div>
    </div>
  );
}
