import { ChevronDown, ChevronRight, Folder, FolderOpen } from 'lucide-react';
import type { TreeEntry } from '../lib/bridge/types';
import { FileBadge } from './FileBadge';

export interface TreeRowProps {
  entry: TreeEntry;
  depth: number;
  open: boolean;
  selected: boolean;
  onClick: () => void;
}

// One entry of the tree: a directory that toggles, or a file that selects.
export function TreeRow({ entry, depth, open, selected, onClick }: TreeRowProps) {
  const isSelected = !entry.is_dir && selected;
  return (
    <button
      type="button"
      className="treerow"
      title={entry.path}
      aria-expanded={entry.is_dir ? open : undefined}
      aria-selected={isSelected}
      data-sel={isSelected ? '' : undefined}
      style={{ paddingLeft: 6 + 13 * depth }}
      onClick={onClick}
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
  );
}
