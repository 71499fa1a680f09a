import { Clock, FolderGit2, GitBranch, Play, RotateCw, Square, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import { agentKinds, sessionStates } from '../lib/agents/agents';
import { ptyTail } from '../lib/bridge/commands';
import { isDesktop } from '../lib/bridge/native';
import { killTerminal, useTerminalRunning } from '../lib/stores/running';
import type { Session } from '../lib/stores/sessions';
import { decodeBase64Bytes } from '../lib/terminal/base64';
import { tailLines } from '../lib/terminal/tailLines';
import { terminalId } from '../lib/terminal/terminalIds';
import { useHover } from '../lib/view/hover';
import { Age } from './Age';

export const TILE_POLL_MS = 2_000;

interface SessionTileProps {
  session: Session;
  onOpen: () => void;
  onRemove: () => void;
}

const ignore = () => {};

// While the agent terminal (never the shell) runs, polls its recent output.
function useAgentPreview(agentId: string) {
  const live = useTerminalRunning(agentId);
  const [lines, setLines] = useState<string[]>([]);

  useEffect(() => {
    if (!isDesktop || !live) return;
    let gone = false;
    const poll = async () => {
      try {
        const tail = await ptyTail(agentId);
        if (gone || !tail) return;
        const next = await tailLines(decodeBase64Bytes(tail));
        if (gone) return;
        // An unchanged tail keeps the lines shown: no render and nothing repainted.
        if (next.length > 0)
          setLines((old) => (old.length === next.length && old.every((l, i) => l === next[i]) ? old : next));
      } catch {
        // The tile keeps what it showed.
      }
    };
    void poll();
    const timer = setInterval(() => void poll(), TILE_POLL_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, [agentId, live]);

  return { live, lines, setLines };
}

export function SessionTile({ session, onOpen, onRemove }: SessionTileProps) {
  const agentId = terminalId(session.id, 'agent');
  const { live, lines, setLines } = useAgentPreview(agentId);
  const tileRef = useRef<HTMLDivElement>(null);
  const { hovered, onMouseEnter, onMouseLeave } = useHover(tileRef);
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = sessionStates[session.state] ?? sessionStates.queued;
  const status = live ? 'var(--live)' : state.color;

  const stop = async () => {
    await killTerminal(agentId).catch(ignore);
    setLines([]);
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
        if (event.key === 'Enter') onOpen();
      }}
      ref={tileRef}
      onMouseEnter={onMouseEnter}
      onMouseLeave={onMouseLeave}
      style={{
        position: 'relative',
        display: 'flex',
        flexDirection: 'column',
        minHeight: 210,
        borderRadius: 14,
        background: 'var(--panel)',
        overflow: 'hidden',
        cursor: 'pointer',
        border: `1px solid ${session.state === 'waiting' ? 'var(--wait)' : hovered ? agent.color : 'var(--border)'}`,
        boxShadow: hovered ? `0 0 0 1px ${agent.glow}, 0 10px 30px -12px ${agent.glow}` : 'var(--shadow)',
        transform: hovered ? 'translateY(-2px)' : 'none',
        transition: 'border-color 0.16s ease, box-shadow 0.16s ease, transform 0.16s ease',
      }}
    >
      <div style={{ height: 2, background: agent.color, opacity: live ? 1 : 0.5, flexShrink: 0 }} />
      <div style={{ display: 'flex', alignItems: 'center', gap: 7, padding: '11px 13px 8px' }}>
        <span className={state.pulse || live ? 'dot pulse' : 'dot'} style={{ background: status, marginTop: 0 }} />
        <span className="mono" style={{ fontSize: 11, color: status }}>
          {live ? 'live' : state.label.toLowerCase()}
        </span>
        <span style={{ flex: 1 }} />
        <span className="tag" style={{ color: agent.color, background: agent.soft }}>
          {agent.label}
        </span>
      </div>
      <div
        data-testid="tile-goal"
        style={{
          // Margin, not padding: a clamped box shows its third line through its own padding.
          margin: '0 13px 10px',
          fontSize: 13.5,
          fontWeight: 550,
          lineHeight: 1.42,
          display: '-webkit-box',
          WebkitLineClamp: 2,
          WebkitBoxOrient: 'vertical',
          overflow: 'hidden',
        }}
      >
        {session.goal}
      </div>
      <div
        className="mono"
        data-testid="tile-preview"
        style={{
          margin: '0 10px',
          flex: 1,
          minHeight: 0,
          background: 'var(--term-bg)',
          borderRadius: 9,
          border: '1px solid var(--border)',
          padding: '8px 10px',
          fontSize: 10.5,
          lineHeight: 1.55,
          color: 'var(--term-fg)',
          overflow: 'hidden',
          WebkitMaskImage: 'linear-gradient(to bottom, #000 62%, transparent)',
          maskImage: 'linear-gradient(to bottom, #000 62%, transparent)',
        }}
      >
        {lines.length > 0 ? (
          lines.map((line, at) => (
            <div key={at} style={{ whiteSpace: 'pre', overflow: 'hidden', textOverflow: 'ellipsis' }}>
              {line}
            </div>
          ))
        ) : (
          <div style={{ color: 'var(--fg-3)' }}>
            <div>
              $ <span style={{ color: agent.color }}>{session.agent}</span>
            </div>
            <div>{live ? 'attaching…' : 'not running — open to start'}</div>
          </div>
        )}
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 9, padding: '9px 13px', fontSize: 11.5 }}>
        <span
          className="mono"
          style={{
            display: 'inline-flex',
            alignItems: 'center',
            gap: 4,
            color: 'var(--git)',
            minWidth: 0,
            overflow: 'hidden',
          }}
        >
          <GitBranch size={10.5} style={{ flexShrink: 0 }} />
          <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{session.branch}</span>
        </span>
        <span style={{ flex: 1 }} />
        <span className="faint" style={meta}>
          <FolderGit2 size={10.5} /> {session.projectName}
        </span>
        <span className="faint" style={meta}>
          <Clock size={10.5} /> <Age at={session.createdAt} />
        </span>
      </div>
      <div
        style={{
          position: 'absolute',
          right: 10,
          top: 38,
          display: 'flex',
          gap: 5,
          opacity: hovered ? 1 : 0,
          transform: hovered ? 'translateY(0)' : 'translateY(-4px)',
          // Hidden, not just transparent: hidden buttons take no clicks.
          visibility: hovered ? 'visible' : 'hidden',
          transition: 'opacity 0.14s, transform 0.14s, visibility 0.14s',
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

const meta: CSSProperties = { display: 'inline-flex', alignItems: 'center', gap: 4, whiteSpace: 'nowrap' };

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
      className="icon-btn"
      title={title}
      onClick={onClick}
      onKeyDown={(event) => event.stopPropagation()}
      style={{ width: 26, height: 26, background: 'var(--panel-2)', border: '1px solid var(--border)' }}
    >
      {children}
    </button>
  );
}
