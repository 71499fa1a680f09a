import { RotateCw } from 'lucide-react';
import { Centred } from './Centred';

interface ExitPanelProps {
  age: string;
  program: string;
  color: string;
  onRestart: () => void;
}

// Below the ended terminal, which keeps its last screen (often why the program stopped) readable.
export function ExitPanel({ age, program, color, onRestart }: ExitPanelProps) {
  return (
    <Centred
      className="term"
      style={{ flex: 'none', flexDirection: 'row', gap: 14, marginTop: 8, padding: '6px 16px', lineHeight: 2 }}
    >
      <div className="meta">Process exited · {age}</div>
      <button
        type="button"
        className="btn sm"
        onClick={onRestart}
        style={{ background: color, color: 'var(--brand-fg)', borderColor: 'transparent' }}
      >
        <RotateCw size={12} /> Restart {program}
      </button>
    </Centred>
  );
}
