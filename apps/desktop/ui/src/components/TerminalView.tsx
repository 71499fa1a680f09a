import type { Terminal } from '@xterm/xterm';
import { useEffect, useRef, useState } from 'react';
import { ptyResize } from '../lib/bridge/commands';
import { isDesktop } from '../lib/bridge/native';
import { listenForDrops } from '../lib/terminal/drops';
import { terminalForView } from '../lib/terminal/terminalPool';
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

type TerminalHost = HTMLDivElement & { terminal?: Terminal };

// How long a refused write or resize stays on the page.
export const REFUSED_SHOWN_MS = 6_000;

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
    const pooled = terminalForView(ptyId);
    setError(pooled.error);
    let refusedTimer: ReturnType<typeof setTimeout> | undefined;
    const showRefused = (text: string) => {
      setRefused(text);
      clearTimeout(refusedTimer);
      refusedTimer = setTimeout(() => setRefused(null), REFUSED_SHOWN_MS);
    };
    const unsubscribe = pooled.subscribe((notice) => {
      if (notice.type === 'exit') onExitRef.current?.();
      else if (notice.type === 'error') {
        setError(notice.text);
        onSpawnErrorRef.current?.(notice.text);
      } else showRefused(notice.text);
    });
    // Automation reads the terminal's buffer through its host: a WebGL canvas shows no text.
    (host as TerminalHost).terminal = pooled.term;
    pooled.show(host);
    if (!pooled.connected) void pooled.connect({ cwd, program, args: argsRef.current });
    // Dropped files are typed as pasted text: through onData, as the program asked for pastes.
    const stopDrops = listenForDrops(host, (text) => pooled.term.paste(text));

    const observer =
      typeof ResizeObserver === 'undefined'
        ? undefined
        : new ResizeObserver(() => {
            if (!pooled.fitToHost()) return;
            // Before the spawn has answered there is no terminal to size yet; the next change corrects it.
            ptyResize(ptyId, pooled.term.cols, pooled.term.rows).catch((failure: unknown) => {
              if (String(failure) !== 'no such pty') pooled.refused(String(failure));
            });
          });
    observer?.observe(host);
    pooled.focus();

    return () => {
      clearTimeout(refusedTimer);
      observer?.disconnect();
      unsubscribe();
      stopDrops();
      delete (host as TerminalHost).terminal;
      pooled.hide();
    };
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
