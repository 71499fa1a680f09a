import { Clock, FolderGit2, GitBranch, Play, RotateCw, Square, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type FocusEvent, type MouseEvent, type ReactNode } from 'react';
import { agentKinds, stateOf } from '../lib/agents/agents';
import { isDesktop } from '../lib/bridge/native';
import { killTerminal, useTerminalRunning } from '../lib/stores/running';
import type { Session } from '../lib/stores/sessions';
import { tileLines } from '../lib/terminal/screenLines';
import { terminalId } from '../lib/terminal/terminalIds';
import { adoptTerminal } from '../lib/terminal/terminalPool';
import { useHover } from '../lib/view/hover';
import { Age } from './Age';

export const TILE_READ_MS = 250;

interface SessionTileProps {
  session: Session;
  onOpen: () => void;
  onRemove: () => void;
}

const ignore = () => {};

// While the agent terminal (never the shell) runs, shows its screen from the emulator the page keeps
// for it (the session page's own), taking the terminal over when no view of this page has shown it.
function useAgentPreview(agentId: string) {
  const live = useTerminalRunning(agentId);
  const [lines, setLines] = useState<string[]>([]);

  useEffect(() => {
    if (!isDesktop || !live) return;
    const pooled = adoptTerminal(agentId);
    if (!pooled) return;
    const read = () => {
      const next = tileLines(pooled.term);
      // An unchanged screen keeps the lines shown: no render and nothing repainted.
      if (next.length > 0)
        setLines((old) => (old.length === next.length && old.every((l, i) => l === next[i]) ? old : next));
    };
    read();
    // What the emulator parses shows at most a moment later, however fast it comes.
    let pending: ReturnType<typeof setTimeout> | undefined;
    const parsed = pooled.term.onWriteParsed(() => {
      pending ??= setTimeout(() => {
        pending = undefined;
        read();
      }, TILE_READ_MS);
    });
    return () => {
      clearTimeout(pending);
      parsed.dispose();
    };
  }, [agentId, live]);

  return { live, lines, setLines };
}

export function SessionTile({ session, onOpen, onRemove }: SessionTileProps) {
  const agentId = terminalId(session.id, 'agent');
  const { live, lines, setLines } = useAgentPreview(agentId);
  const tileRef = useRef<HTMLDivElement>(null);
  const { hovered, onMouseEnter, onMouseLeave } = useHover(tileRef);
  // The actions show for the keyboard too: hidden buttons could not be reached by Tab. Focus that a
  // press of the pointer put there shows nothing the hover does not.
  const [focusWithin, setFocusWithin] = useState(false);
  const pressed = useRef(false);
  const shown = hovered || focusWithin;
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = stateOf(session);
  const status = live ? 'var(--live)' : state.color;

  const stop = async () => {
    // Stop goes away with the agent: a Stop pressed by key leaves the focus on the tile, not lost.
    const byKey = focusWithin;
    await killTerminal(agentId).catch(ignore);
    setLines([]);
    if (byKey) tileRef.current?.focus();
  };
  const remove = async () => {
    await killTerminal(agentId).catch(ignore);
    onRemove();
  };
  // An action is not also a click on the tile.
  const action = (run: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    run();
  };

  return (
    <div
      className="tile"
      role="button"
      tabIndex={0}
      aria-label={session.goal}
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
        // Space would scroll the board as well.
        event.preventDefault();
        onOpen();
      }}
      onPointerDown={() => (pressed.current = true)}
      onPointerUp={() => (pressed.current = false)}
      onFocus={() => {
        setFocusWithin(!pressed.current);
        pressed.current = false;
      }}
      onBlur={(event: FocusEvent) => {
        if (!(event.relatedTarget instanceof Node && event.currentTarget.contains(event.relatedTarget)))
          setFocusWithin(false);
      }}
      ref={tileRef}
      onMouseEnter={onMouseEnter}
      onMouseLeave={onMouseLeave}
      style={{
        border: `1px solid ${session.state === 'waiting' ? 'var(--wait)' : hovered ? agent.color : 'var(--border)'}`,
        boxShadow: hovered ? `0 0 0 1px ${agent.glow}, 0 10px 30px -12px ${agent.glow}` : 'var(--shadow)',
        transform: hovered ? 'translateY(-2px)' : 'none',
      }}
    >
      <div className="tile-bar" style={{ background: agent.color, opacity: live ? 1 : 0.5 }} />
      <div className="tile-head">
        <span className={state.pulse || live ? 'dot level pulse' : 'dot level'} style={{ background: status }} />
        <span className="mono tile-state" style={{ color: status }}>
          {live ? 'live' : state.label.toLowerCase()}
        </span>
        <span className="grow" />
        <span className="tag" style={{ color: agent.color, background: agent.soft }}>
          {agent.label}
        </span>
      </div>
      <div className="tile-goal" data-testid="tile-goal">
        {session.goal}
      </div>
      <div className="mono tile-preview" data-testid="tile-preview">
        {lines.length > 0 ? (
          lines.map((line, at) => (
            <div key={at} className="ellipsis tile-line">
              {line}
            </div>
          ))
        ) : (
          <div className="faint">
            <div>
              $ <span style={{ color: agent.color }}>{session.agent}</span>
            </div>
            <div>{live ? 'attaching…' : 'not running — open to start'}</div>
          </div>
        )}
      </div>
      <div className="tile-foot">
        <span className="mono tile-branch">
          <GitBranch size={10.5} className="no-shrink" />
          <span className="ellipsis">{session.branch}</span>
        </span>
        <span className="grow" />
        <span className="faint tile-meta tile-project">
          <FolderGit2 size={10.5} className="no-shrink" /> <span className="ellipsis">{session.projectName}</span>
        </span>
        <span className="faint tile-meta no-shrink">
          <Clock size={10.5} /> <Age at={session.createdAt} />
        </span>
      </div>
      <div
        className="tile-actions"
        style={{
          opacity: shown ? 1 : 0,
          transform: shown ? 'translateY(0)' : 'translateY(-4px)',
          // Hidden, not just transparent: hidden buttons take no clicks.
          visibility: shown ? 'visible' : 'hidden',
        }}
      >
        {live ? (
          <TileAction title="Open" onClick={action(onOpen)}>
            <Play size={12} />
          </TileAction>
        ) : (
          <TileAction title="Start" onClick={action(onOpen)}>
            <RotateCw size={12} />
          </TileAction>
        )}
        {live && (
          <TileAction title="Stop" onClick={action(() => void stop())}>
            <Square size={11} />
          </TileAction>
        )}
        <TileAction title="Remove" onClick={action(() => void remove())}>
          <Trash2 size={12} />
        </TileAction>
      </div>
    </div>
  );
}

function TileAction({
  title,
  onClick,
  children,
}: {
  title: string;
  onClick: (e: MouseEvent) => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="icon-btn tile-action"
      title={title}
      onClick={onClick}
      onKeyDown={(event) => event.stopPropagation()}
    >
      {children}
    </button>
  );
}
