import { RotateCw } from 'lucide-react';
import type { SessionFolder } from '../lib/sessions/sessionFolder';
import { Centred } from './Centred';

// Where the terminal will be while the session's worktree is made, or git's reason it could not be.
export function WorktreePanel({ folder }: { folder: Exclude<SessionFolder, { kind: 'ready' }> }) {
  if (folder.kind === 'preparing') {
    return (
      <Centred className="term worktree-panel">
        <div className="meta">Preparing the session's worktree…</div>
      </Centred>
    );
  }
  return (
    <Centred className="term worktree-panel">
      <div className="meta">The session's worktree could not be made, so its agent has not started.</div>
      <div role="alert" className="meta worktree-error">
        {folder.error}
      </div>
      <button type="button" className="btn sm" onClick={folder.retry}>
        <RotateCw size={12} /> Retry
      </button>
    </Centred>
  );
}
