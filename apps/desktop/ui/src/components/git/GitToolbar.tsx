import { ChevronDown, FileText, GitBranch, GitGraph, RotateCw } from 'lucide-react';
import type { GitStatus } from '../../lib/bridge/types';

export type GitMode = 'status' | 'graph';

interface GitToolbarProps {
  mode: GitMode;
  status: GitStatus | null;
  commits: number;
  branchesOpen: boolean;
  onMode: (mode: GitMode) => void;
  onToggleBranches: () => void;
  onRefresh: () => void;
}

export function GitToolbar({
  mode,
  status,
  commits,
  branchesOpen,
  onMode,
  onToggleBranches,
  onRefresh,
}: GitToolbarProps) {
  const drift = status !== null && (status.ahead > 0 || status.behind > 0);
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '10px 16px',
        borderBottom: '1px solid var(--border)',
        flexShrink: 0,
      }}
    >
      <div className="seg">
        <button type="button" className={mode === 'status' ? 'active' : undefined} onClick={() => onMode('status')}>
          <FileText size={12} style={{ marginRight: 5 }} />
          Status
        </button>
        <button type="button" className={mode === 'graph' ? 'active' : undefined} onClick={() => onMode('graph')}>
          <GitGraph size={12} style={{ marginRight: 5 }} />
          Graph
        </button>
      </div>
      <button type="button" className="chip" aria-expanded={branchesOpen} onClick={onToggleBranches}>
        <GitBranch size={12.5} style={{ color: 'var(--git)' }} />
        <span className="mono" style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
          {status ? status.branch : '…'}
        </span>
        {drift && (
          <span className="faint">
            ↑{status.ahead} ↓{status.behind}
          </span>
        )}
        <ChevronDown size={11} className="faint" />
      </button>
      <span className="faint meta">
        {commits}
        {commits === 1 ? ' commit' : ' commits'}
      </span>
      <span style={{ flex: 1 }} />
      <button type="button" className="icon-btn" title="Refresh" onClick={onRefresh}>
        <RotateCw size={14} />
      </button>
    </div>
  );
}
