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
    <div className="git-toolbar">
      <div className="seg">
        <button type="button" className={mode === 'status' ? 'active' : undefined} onClick={() => onMode('status')}>
          <FileText size={12} className="git-mode-icon" />
          Status
        </button>
        <button type="button" className={mode === 'graph' ? 'active' : undefined} onClick={() => onMode('graph')}>
          <GitGraph size={12} className="git-mode-icon" />
          Graph
        </button>
      </div>
      <button type="button" className="chip" aria-expanded={branchesOpen} onClick={onToggleBranches}>
        <GitBranch size={12.5} className="git-icon" />
        <span className="mono ellipsis">{status ? status.branch : '…'}</span>
        {drift && (
          <span className="faint">
            ↑{status.ahead} ↓{status.behind}
          </span>
        )}
        {status?.gone && (
          <span className="faint upstream-gone" title={`${status.upstream ?? 'The upstream'} no longer exists`}>
            upstream gone
          </span>
        )}
        <ChevronDown size={11} className="faint" />
      </button>
      <span className="faint meta">
        {commits}
        {commits === 1 ? ' commit' : ' commits'}
      </span>
      <span className="grow" />
      <button type="button" className="icon-btn" title="Refresh" onClick={onRefresh}>
        <RotateCw size={14} />
      </button>
    </div>
  );
}
