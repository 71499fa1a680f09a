import { ArrowRight, Check } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Session } from '../lib/stores/sessions';

// Names the session a background start created; a click opens it.
export function BackgroundStart({ session }: { session: Session }) {
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className="chip"
      title="Open the session"
      onClick={() => void navigate(`/session/${session.id}`)}
      style={{ minWidth: 0, marginLeft: 'auto' }}
    >
      <Check size={12.5} color="var(--live)" style={{ flexShrink: 0 }} />
      <span className="faint">Started in the background:</span>
      <span style={{ minWidth: 0, maxWidth: 320, overflow: 'hidden', textOverflow: 'ellipsis' }}>{session.goal}</span>
      <ArrowRight size={11} style={{ flexShrink: 0 }} />
    </button>
  );
}
