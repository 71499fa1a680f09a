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
    <Centred className="term not-started">
      <div className="meta">Not running · {timeAgo(createdAt)}</div>
      <button type="button" className="btn sm tinted" onClick={onStart} style={{ background: color }}>
        <Play size={12} /> Start
      </button>
    </Centred>
  );
}
