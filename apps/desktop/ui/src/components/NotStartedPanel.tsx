import { Play } from 'lucide-react';
import { timeAgo } from '../lib/text/timeAgo';
import { Centred } from './Centred';

interface NotStartedPanelProps {
  createdAt: number;
  color: string;
  onStart: () => void;
}

// A session opened without starting its agent: Start runs it as its first start would.
export function NotStartedPanel({ createdAt, color, onStart }: NotStartedPanelProps) {
  return (
    <Centred className="term" style={{ flex: 1, lineHeight: 2 }}>
      <div className="meta">Not running · {timeAgo(createdAt)}</div>
      <button
        type="button"
        className="btn sm"
        onClick={onStart}
        style={{ marginTop: 8, background: color, color: 'var(--brand-fg)', borderColor: 'transparent' }}
      >
        <Play size={12} /> Start
      </button>
    </Centred>
  );
}
