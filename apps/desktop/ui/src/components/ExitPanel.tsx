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
    <Centred className="term exit-panel">
      <div className="meta">Process exited · {age}</div>
      <button type="button" className="btn sm tinted" onClick={onRestart} style={{ background: color }}>
        <RotateCw size={12} /> Restart {program}
      </button>
    </Centred>
  );
}
