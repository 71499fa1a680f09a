import { ArrowRight, Check } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Session } from '../lib/stores/sessions';

// Names the session a background start created; a click opens it.
export function BackgroundStart({ session }: { session: Session }) {
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className="chip bg-start"
      title="Open the session"
      onClick={() => void navigate(`/session/${session.id}`)}
    >
      <Check size={12.5} color="var(--live)" className="no-shrink" />
      <span className="faint">Started in the background:</span>
      <span className="ellipsis bg-start-goal">{session.goal}</span>
      <ArrowRight size={11} className="no-shrink" />
    </button>
  );
}
