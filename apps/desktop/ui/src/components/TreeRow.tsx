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
        <span className="faint tree-chevron">{open ? <ChevronDown size={12} /> : <ChevronRight size={12} />}</span>
      )}
      {entry.is_dir ? (
        open ? (
          <FolderOpen size={13.5} color="var(--brand)" className="no-shrink" />
        ) : (
          <Folder size={13.5} color="var(--brand)" className="no-shrink" />
        )
      ) : (
        <FileBadge name={entry.name} />
      )}
      <span className={entry.is_dir ? 'ellipsis min-w-0 tree-name dir' : 'ellipsis min-w-0 tree-name'}>
        {entry.name}
      </span>
    </button>
  );
}
