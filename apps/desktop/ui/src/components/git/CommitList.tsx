import type { LogEntry } from '../../lib/bridge/types';

interface CommitListProps {
  log: LogEntry[];
  selectedSha: string | null;
  onSelect: (sha: string) => void;
}

export function CommitList({ log, selectedSha, onSelect }: CommitListProps) {
  return (
    <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '6px 6px 20px' }}>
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
            <span style={{ flex: 1, minWidth: 0 }}>
              <span
                style={{
                  display: 'block',
                  fontSize: 12.5,
                  color: 'var(--fg-2)',
                  overflow: 'hidden',
                  textOverflow: 'ellipsis',
                  whiteSpace: 'nowrap',
                }}
              >
                {entry.subject}
              </span>
              <span style={{ display: 'flex', alignItems: 'center', gap: 6, marginTop: 2 }}>
                <span className="mono faint" style={{ fontSize: 10.5 }}>
                  {entry.short}
                </span>
                {entry.refs.length > 0 && (
                  <span
                    className="mono tag"
                    style={{ fontSize: 9.5, padding: '0 5px', color: 'var(--git)', background: 'var(--git-soft)' }}
                  >
                    {entry.refs[0]}
                  </span>
                )}
              </span>
            </span>
          </button>
        );
      })}
    </div>
  );
}
