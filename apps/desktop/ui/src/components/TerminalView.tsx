import { useEffect, useRef, useState } from 'react';
import { isDesktop } from '../lib/bridge/native';
import { mountTerminal } from '../lib/terminal/mountTerminal';
import { Centred } from './Centred';

export interface TerminalViewProps {
  ptyId: string;
  cwd: string;
  program: string;
  args?: readonly string[];
  onExit?: () => void;
  // The program could not be started: the text shown over the view.
  onSpawnError?: (text: string) => void;
}

// One terminal on screen: the kept emulator of `ptyId` (its screen and scrollback as they were left),
// connected to the live process or, when none runs, to the program spawned anew.
export function TerminalView({ ptyId, cwd, program, args = [], onExit, onSpawnError }: TerminalViewProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const [error, setError] = useState<string | null>(null);
  const [refused, setRefused] = useState<string | null>(null);
  // Only the values at creation count; later renders must not respawn or re-run the effect.
  const argsRef = useRef(args);
  const onExitRef = useRef(onExit);
  onExitRef.current = onExit;
  const onSpawnErrorRef = useRef(onSpawnError);
  onSpawnErrorRef.current = onSpawnError;

  useEffect(() => {
    const host = hostRef.current;
    if (!isDesktop || !host) return;
    return mountTerminal(
      host,
      ptyId,
      { cwd, program, args: argsRef.current },
      {
        error: setError,
        spawnError: (text) => onSpawnErrorRef.current?.(text),
        exit: () => onExitRef.current?.(),
        refused: setRefused,
      },
    );
  }, [ptyId, cwd, program]);

  if (!isDesktop) {
    return <Centred className="term grow">Terminals need the desktop app.</Centred>;
  }

  return (
    <div className="term-box">
      {error !== null && <div className="meta term-error">{error}</div>}
      {refused !== null && (
        <div className="meta term-refused" role="status">
          {refused}
        </div>
      )}
      <div ref={hostRef} data-testid="terminal-host" className="term-host" />
    </div>
  );
}
