import { ChevronDown, ChevronRight, Folder, FolderOpen } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api } from '../lib/commands';
import type { TreeEntry } from '../lib/types';
import { FileBadge } from './FileBadge';

export interface TreeRowProps {
  root: string;
  entry: TreeEntry;
  depth: number;
  selected: string | null;
  onSelect: (path: string) => void;
  filter: string;
}

export const matchesFilter = (name: string, filter: string): boolean =>
  filter === '' || name.toLowerCase().includes(filter.toLowerCase());

// One entry of the tree; a directory lists its children once, the first time it is opened.
export function TreeRow({ root, entry, depth, selected, onSelect, filter }: TreeRowProps) {
  const [open, setOpen] = useState(() => depth === 0 && filter !== '');
  const [children, setChildren] = useState<TreeEntry[] | null>(null);
  const [requested, setRequested] = useState(false);

  useEffect(() => {
    if (!entry.is_dir || !open || requested) return;
    setRequested(true);
    api.listDir(root, entry.path).then(setChildren, () => setChildren([]));
  }, [entry.is_dir, entry.path, open, requested, root]);

  if (!entry.is_dir && !matchesFilter(entry.name, filter)) return null;

  const isSelected = !entry.is_dir && entry.path === selected;
  return (
    <>
      <button
        type="button"
        className="treerow"
        title={entry.path}
        aria-expanded={entry.is_dir ? open : undefined}
        aria-selected={isSelected}
        data-sel={isSelected ? '' : undefined}
        style={{ paddingLeft: 6 + 13 * depth }}
        onClick={() => (entry.is_dir ? setOpen((o) => !o) : onSelect(entry.path))}
      >
        {entry.is_dir && (
          <span className="faint" style={{ width: 14, flexShrink: 0, display: 'inline-flex' }}>
            {open ? <ChevronDown size={12} /> : <ChevronRight size={12} />}
          </span>
        )}
        {entry.is_dir ? (
          open ? (
            <FolderOpen size={13.5} color="var(--brand)" style={{ flexShrink: 0 }} />
          ) : (
            <Folder size={13.5} color="var(--brand)" style={{ flexShrink: 0 }} />
          )
        ) : (
          <FileBadge name={entry.name} />
        )}
        <span
          style={{
            fontSize: 12.5,
            fontFamily: entry.is_dir ? 'var(--font-ui)' : 'var(--font-mono)',
            fontWeight: entry.is_dir ? 550 : 400,
            color: isSelected ? 'var(--fg)' : 'var(--fg-2)',
            whiteSpace: 'nowrap',
            overflow: 'hidden',
            textOverflow: 'ellipsis',
            minWidth: 0,
          }}
        >
          {entry.name}
        </span>
      </button>
      {entry.is_dir &&
        open &&
        children?.map((child) => (
          <TreeRow
            key={child.path}
            root={root}
            entry={child}
            depth={depth + 1}
            selected={selected}
            onSelect={onSelect}
            filter={filter}
          />
        ))}
    </>
  );
}
