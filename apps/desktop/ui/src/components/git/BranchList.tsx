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
    <div className="branches" style={{ overflowY: 'auto' }}>
      <div className="label branches-label">Local</div>
      <div className="branch-chips local">
        {local.map((b) => (
          <button
            key={b.name}
            type="button"
            className={b.current ? 'chip mono checked-out' : 'chip mono'}
            title={b.gone ? `${b.subject} (its upstream ${b.upstream ?? ''} no longer exists)` : b.subject}
            disabled={busy}
            onClick={() => {
              if (!b.current) onCheckout(b.name);
            }}
          >
            {b.name}
            {b.gone && <span className="faint upstream-gone">gone</span>}
            {b.current && <Check size={11} />}
          </button>
        ))}
      </div>
      {remote.length > 0 && (
        <>
          <div className="label branches-label">Remote</div>
          <div className="branch-chips">
            {remote.slice(0, 20).map((b) => (
              <span key={b.name} className="chip mono off static">
                {b.name}
              </span>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
