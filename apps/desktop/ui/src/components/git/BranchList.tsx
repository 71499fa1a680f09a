import { Check } from 'lucide-react';
import type { BranchEntry } from '../../lib/bridge/types';

interface BranchListProps {
  branches: BranchEntry[];
  busy: boolean;
  onCheckout: (name: string) => void;
}

export function BranchList({ branches, busy, onCheckout }: BranchListProps) {
  const local = branches.filter((b) => !b.remote);
  const remote = branches.filter((b) => b.remote);
  return (
    <div
      style={{
        borderBottom: '1px solid var(--border)',
        padding: '10px 16px',
        background: 'var(--panel)',
        maxHeight: 220,
        overflowY: 'auto',
        flexShrink: 0,
      }}
    >
      <div className="label" style={{ marginBottom: 6 }}>
        Local
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6, marginBottom: 12 }}>
        {local.map((b) => (
          <button
            key={b.name}
            type="button"
            className="chip mono"
            title={b.subject}
            disabled={busy}
            onClick={() => {
              if (!b.current) onCheckout(b.name);
            }}
            style={
              b.current ? { color: 'var(--git)', background: 'var(--git-soft)', borderColor: 'transparent' } : undefined
            }
          >
            {b.name}
            {b.current && <Check size={11} />}
          </button>
        ))}
      </div>
      {remote.length > 0 && (
        <>
          <div className="label" style={{ marginBottom: 6 }}>
            Remote
          </div>
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6 }}>
            {remote.slice(0, 20).map((b) => (
              <span key={b.name} className="chip mono" style={{ color: 'var(--fg-3)', cursor: 'default' }}>
                {b.name}
              </span>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
