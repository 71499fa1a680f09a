import { ArrowLeft, GitBranch } from 'lucide-react';
import type { WorktreeEntry } from '../../lib/bridge/types';

// Above the git panel while it shows a worktree other than the main checkout.
export function WorktreeHead({ worktree, onBack }: { worktree: WorktreeEntry; onBack: () => void }) {
  return (
    <div className="worktree-head meta">
      <span className="label">Worktree</span>
      <span className="mono nowrap no-shrink">
        <GitBranch size={12.5} /> {worktree.branch ?? worktree.head?.slice(0, 8) ?? 'detached'}
      </span>
      <span className="mono faint ellipsis min-w-0" title={worktree.path}>
        {worktree.path}
      </span>
      <span className="grow" />
      <button type="button" className="btn sm" onClick={onBack}>
        <ArrowLeft size={12} /> Main checkout
      </button>
    </div>
  );
}
