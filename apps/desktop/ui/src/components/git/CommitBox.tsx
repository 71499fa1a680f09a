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
    <div
      style={{
        borderTop: '1px solid var(--border)',
        padding: 10,
        display: 'flex',
        flexDirection: 'column',
        gap: 8,
        flexShrink: 0,
      }}
    >
      <textarea
        className="input"
        placeholder="Commit message…"
        value={message}
        onChange={(event) => onMessage(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || !(event.metaKey || event.ctrlKey)) return;
          event.preventDefault();
          // Not held back by busy: only the button waits for a running action.
          if (ready) onCommit();
        }}
        style={{ height: 64, resize: 'none', padding: 8, lineHeight: 1.5, fontSize: 13 }}
      />
      <button
        type="button"
        className="btn"
        disabled={busy || !ready}
        onClick={onCommit}
        style={{
          justifyContent: 'center',
          fontWeight: 600,
          borderColor: 'transparent',
          color: ready ? '#06281c' : 'var(--fg-3)',
          background: ready ? 'var(--live)' : 'var(--panel-3)',
        }}
      >
        <Check size={13} /> Commit {stagedCount > 0 && `${stagedCount}${stagedCount === 1 ? ' file' : ' files'}`}
      </button>
    </div>
  );
}
