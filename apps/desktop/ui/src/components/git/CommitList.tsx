import type { LogEntry } from '../../lib/bridge/types';

interface CommitListProps {
  log: LogEntry[];
  selectedSha: string | null;
  onSelect: (sha: string) => void;
}

export function CommitList({ log, selectedSha, onSelect }: CommitListProps) {
  return (
    <div className="commit-list" style={{ overflowY: 'auto' }}>
      {log.map((entry) => {
        const selected = entry.sha === selectedSha;
        return (
          <button
            key={entry.sha}
            type="button"
            className={selected ? 'srow sel' : 'srow'}
            onClick={() => onSelect(entry.sha)}
          >
            <span className="dot" style={{ background: selected ? 'var(--git)' : 'var(--border-strong)' }} />
            <span className="grow min-w-0">
              <span className="ellipsis commit-subject">{entry.subject}</span>
              <span className="commit-meta">
                <span className="mono faint commit-short">{entry.short}</span>
                {entry.refs.length > 0 && <span className="mono tag tone-git commit-ref">{entry.refs[0]}</span>}
              </span>
            </span>
          </button>
        );
      })}
    </div>
  );
}
