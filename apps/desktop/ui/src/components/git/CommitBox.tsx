import { Check } from 'lucide-react';

interface CommitBoxProps {
  message: string;
  stagedCount: number;
  busy: boolean;
  onMessage: (message: string) => void;
  onCommit: () => void;
}

export function CommitBox({ message, stagedCount, busy, onMessage, onCommit }: CommitBoxProps) {
  const ready = stagedCount > 0 && message.trim() !== '';
  return (
    <div className="commit-box">
      <textarea
        className="input commit-message"
        placeholder="Commit message…"
        value={message}
        onChange={(event) => onMessage(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || !(event.metaKey || event.ctrlKey)) return;
          event.preventDefault();
          // Not held back by busy: only the button waits for a running action.
          if (ready) onCommit();
        }}
      />
      <button
        type="button"
        className="btn commit-btn"
        disabled={busy || !ready}
        onClick={onCommit}
        style={{
          color: ready ? '#06281c' : 'var(--fg-3)',
          background: ready ? 'var(--live)' : 'var(--panel-3)',
        }}
      >
        <Check size={13} /> Commit {stagedCount > 0 && `${stagedCount}${stagedCount === 1 ? ' file' : ' files'}`}
      </button>
    </div>
  );
}
