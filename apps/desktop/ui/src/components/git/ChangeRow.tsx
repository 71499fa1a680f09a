import { Minus, Plus } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import type { FileChange } from '../../lib/bridge/types';
import { fileTypeOf } from '../../lib/editor/fileTypes';
import { isConflicted } from '../../lib/git/conflict';
import { FileTypeBadge } from '../diff/FileTypeBadge';

interface ChangeRowProps {
  change: FileChange;
  side: 'staged' | 'unstaged';
  selected: boolean;
  onSelect: () => void;
  onToggle: () => void;
}

// The row is a focusable div rather than a button, since it holds the stage/unstage button.
export function ChangeRow({ change, side, selected, onSelect, onToggle }: ChangeRowProps) {
  const cut = change.path.lastIndexOf('/') + 1;
  const name = change.path.slice(cut);
  const staged = side === 'staged';
  const Icon = staged ? Minus : Plus;
  const conflicted = isConflicted(change.status);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onSelect();
    }
  };
  return (
    <div
      role="button"
      tabIndex={0}
      className={selected ? 'srow change-row sel' : 'srow change-row'}
      onClick={onSelect}
      onKeyDown={onKeyDown}
    >
      <FileTypeBadge
        type={fileTypeOf(name)}
        style={{ fontSize: 9.5, borderRadius: 3, padding: '2px 4px', minWidth: 24 }}
      />
      <span className="mono grow min-w-0 ellipsis change-file">
        <span className="faint">{change.path.slice(0, cut)}</span>
        <span className="dim">{name}</span>
      </span>
      <span
        className="mono change-status"
        title={conflicted ? 'Conflicted: stage the file once it is resolved' : undefined}
        style={{ color: conflicted ? 'var(--err)' : staged ? 'var(--live)' : 'var(--wait)' }}
      >
        {change.status.replaceAll('.', '')}
      </span>
      <button
        type="button"
        className="icon-btn tiny no-shrink"
        title={staged ? 'Unstage' : 'Stage'}
        onClick={(event) => {
          event.stopPropagation();
          onToggle();
        }}
      >
        <Icon size={12} />
      </button>
    </div>
  );
}
