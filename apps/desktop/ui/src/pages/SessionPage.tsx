import {
  ArrowLeft,
  Check,
  Copy,
  Ellipsis,
  FolderGit2,
  FolderOpen,
  GitBranch,
  Plus,
  RotateCw,
  Square,
  Terminal,
  Trash2,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ExitPanel } from '../components/ExitPanel';
import { MissingFolder } from '../components/MissingFolder';
import { NotStartedPanel } from '../components/NotStartedPanel';
import { TerminalView } from '../components/TerminalView';
import { WorktreePanel } from '../components/WorktreePanel';
import { agentKinds, stateOf } from '../lib/agents/agents';
import { api } from '../lib/bridge/commands';
import { isDesktop } from '../lib/bridge/native';
import { useCommand } from '../lib/bridge/useCommand';
import { runsInWorktree, useSessionFolder } from '../lib/sessions/sessionFolder';
import { useOpening } from '../lib/sessions/sessionOpening';
import { worktreeRemovalNote } from '../lib/sessions/worktreeRemoval';
import { useMissingFolders } from '../lib/projects/useMissingFolders';
import { removeProject, useProjects, type Project } from '../lib/stores/projects';
import { missingAgent, type MissingAgent } from '../lib/agents/missingAgent';
import { killTerminal, useRunning } from '../lib/stores/running';
import { isSessionLive } from '../lib/terminal/liveness';
import { deleteSession, useSessions, type Session } from '../lib/stores/sessions';
import { terminalId, type TerminalKind } from '../lib/terminal/terminalIds';
import { timeAgo } from '../lib/text/timeAgo';
import { onMenuKey, useMenuFocus } from '../lib/view/menuKeys';

type Mode = TerminalKind;
type CopyKey = 'branch' | 'path' | 'goal';

const FALLBACK_SHELL = '/bin/sh';
const COPIED_MS = 1200;

// The goal goes only to the agent's first start; every restart or mode switch runs it bare.
function spawnArgs(session: Session, mode: Mode, restarts: number): string[] {
  const goal = session.goal.trim();
  return mode === 'agent' && restarts === 0 && goal !== '' ? [goal] : [];
}

const ignore = () => {};

export function SessionPage() {
  const { id = '' } = useParams();
  const sessions = useSessions();
  const projects = useProjects();
  const shell = useDefaultShell();
  const session = sessions.find((s) => s.id === id);
  const project = session && projects.find((p) => p.id === session.projectId);

  if (!session || !project) {
    return (
      <div className="page">
        <div className="page-inner dim">Session not found.</div>
      </div>
    );
  }
  // A new route id starts over: agent mode, restart count 0, running.
  return (
    <SessionView
      key={session.id}
      session={session}
      project={project}
      rail={sessions.filter((s) => s.projectId === project.id)}
      shell={shell}
    />
  );
}

function useDefaultShell(): string {
  const [shell, setShell] = useState(FALLBACK_SHELL);
  useCommand(() => (isDesktop ? api.defaultShell() : undefined), [], setShell);
  return shell;
}

interface SessionViewProps {
  session: Session;
  project: Project;
  rail: Session[];
  shell: string;
}

function SessionView({ session, project, rail, shell }: SessionViewProps) {
  const navigate = useNavigate();
  const [mode, setMode] = useState<Mode>('agent');
  const [restarts, setRestarts] = useState(0);
  const [running, setRunning] = useState(true);
  // Counts "Start" presses: each starts a new view, while an ended one stays until then.
  const [starts, setStarts] = useState(0);
  const opening = useOpening(terminalId(session.id, 'agent'));
  const [started, setStarted] = useState(false);
  // Held: opened with autoStart off and not started since; nothing runs until Start.
  const held = opening !== 'run' && !started;
  const place = useSessionFolder(session, project, !held);
  // The folder the terminals run in, and the one the page names: a worktree session's own checkout.
  const folder = place.kind === 'ready' ? place.folder : project.path;
  const live = running && !held && place.kind === 'ready';
  const [missing, setMissing] = useState<MissingAgent | null>(null);
  const runningSet = useRunning();
  const [menuOpen, setMenuOpen] = useState(false);
  const moreRef = useRef<HTMLDivElement>(null);
  useMenuFocus(menuOpen, moreRef);
  const [copied, setCopied] = useState<CopyKey | null>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copyTimer.current), []);

  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = stateOf(session);
  const program = mode === 'agent' ? session.agent : shell;
  const projectRoute = `/project/${project.id}`;
  const folderGone = useMissingFolders([project.path]).has(project.path);

  // An agent the machine does not have is shown as stopped, with what detection found.
  const spawnFailed = () => {
    if (mode !== 'agent') return;
    void missingAgent(session.agent).then((found) => {
      if (!found) return;
      setMissing(found);
      setRunning(false);
    });
  };
  const start = () => {
    setMissing(null);
    setStarted(true);
    setStarts((n) => n + 1);
    setRunning(true);
  };
  const restartIn = (next: Mode) => {
    setMissing(null);
    setStarted(true);
    setMode(next);
    setRestarts((n) => n + 1);
    setRunning(true);
  };
  // A clean slate: the running process is stopped (its emulator goes with it) before the new view
  // starts the program again, without the goal.
  const restart = async () => {
    await killTerminal(terminalId(session.id, mode)).catch(ignore);
    restartIn(mode);
  };
  const stop = () => {
    killTerminal(terminalId(session.id, mode)).catch(ignore);
    setRunning(false);
  };
  const remove = async () => {
    await killTerminal(terminalId(session.id, 'agent')).catch(ignore);
    await killTerminal(terminalId(session.id, 'shell')).catch(ignore);
    // A clean worktree goes with the session, its branch stays; a changed one is kept and named.
    const note =
      runsInWorktree(session, project) && isDesktop ? await worktreeRemovalNote(project.path, session.branch) : null;
    deleteSession(session.id);
    void navigate(projectRoute, note === null ? undefined : { state: { note } });
  };
  const copy = (key: CopyKey, text: string) => {
    setMenuOpen(false);
    const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
    if (!clipboard) return;
    clipboard.writeText(text).then(() => {
      clearTimeout(copyTimer.current);
      setCopied(key);
      copyTimer.current = setTimeout(() => setCopied(null), COPIED_MS);
    }, ignore);
  };

  const menuItem = (label: string, Icon: LucideIcon, onClick: () => void, copyKey?: CopyKey, danger = false) => (
    <button
      type="button"
      role="menuitem"
      className={danger ? 'srow menu-item danger' : 'srow menu-item'}
      onClick={onClick}
    >
      {copyKey && copied === copyKey ? <Check size={12} color="var(--live)" /> : <Icon size={13} />}
      {label}
    </button>
  );

  return (
    <div className="split">
      <aside className="rail">
        <div className="rail-head">
          <button
            type="button"
            className="icon-btn"
            title="Back to project"
            onClick={() => void navigate(projectRoute)}
          >
            <ArrowLeft size={16} />
          </button>
          <FolderGit2 size={13} color="var(--brand)" className="no-shrink" />
          <span className="ellipsis min-w-0 session-project">{project.name}</span>
          <span className="grow" />
          <button
            type="button"
            className="icon-btn small"
            title="New session"
            onClick={() => void navigate(projectRoute)}
          >
            <Plus size={13} />
          </button>
        </div>
        <div className="rail-body">
          <div className="rail-count-head">
            <span className="label">Sessions</span>
            <span className="faint count">{rail.length}</span>
          </div>
          {rail.map((s) => (
            <RailRow
              key={s.id}
              session={s}
              selected={s.id === session.id}
              running={s.id === session.id ? live : isSessionLive(runningSet, s.id)}
              onOpen={() => void navigate(`/session/${s.id}`)}
            />
          ))}
        </div>
      </aside>
      <section className="pane">
        <div className="pane-head">
          <span
            className={state.pulse ? 'dot level pulse' : 'dot level'}
            style={{ background: live ? 'var(--live)' : state.color }}
          />
          <span className="ellipsis min-w-0 session-goal">{session.goal}</span>
          <span className="mono session-branch">
            <GitBranch size={12.5} className="no-shrink" />
            <span className="ellipsis min-w-0">{session.branch}</span>
          </span>
          <span className="grow" />
          <div className="seg">
            <button
              type="button"
              className={mode === 'agent' ? 'active' : undefined}
              style={mode === 'agent' ? { color: agent.color, background: agent.soft, fontWeight: 600 } : undefined}
              onClick={() => restartIn('agent')}
            >
              {agent.label}
            </button>
            <button
              type="button"
              className={mode === 'shell' ? 'active' : undefined}
              onClick={() => restartIn('shell')}
            >
              Shell
            </button>
          </div>
          <button
            type="button"
            className="btn sm"
            title="Restart the agent with a clean slate"
            onClick={() => void restart()}
          >
            <RotateCw size={12} />
          </button>
          {live ? (
            <button type="button" className="btn sm" title="Stop the agent" onClick={stop}>
              <Square size={12} />
            </button>
          ) : (
            <button
              type="button"
              className="btn sm tinted bold"
              // No tooltip: its text says it, and a tooltip left behind would hang over the Stop
              // button that takes its place under a still pointer.
              onClick={start}
              style={{ background: agent.color }}
            >
              Start
            </button>
          )}
          <div className="relative">
            <button
              type="button"
              className="icon-btn"
              title="More"
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              onClick={() => setMenuOpen((open) => !open)}
            >
              <Ellipsis size={16} />
            </button>
            {menuOpen && (
              <>
                <div data-testid="more-menu-layer" onClick={() => setMenuOpen(false)} className="more-layer" />
                <div
                  ref={moreRef}
                  className="card more-menu"
                  role="menu"
                  onKeyDown={(event) => onMenuKey(event, () => setMenuOpen(false))}
                >
                  <div className="label menu-head">Session</div>
                  {menuItem('Copy branch name', GitBranch, () => copy('branch', session.branch), 'branch')}
                  {menuItem('Copy project path', Copy, () => copy('path', folder), 'path')}
                  {menuItem('Copy goal', Copy, () => copy('goal', session.goal), 'goal')}
                  <div className="label menu-head">Project</div>
                  {menuItem('Open project', FolderOpen, () => {
                    setMenuOpen(false);
                    void navigate(projectRoute);
                  })}
                  {menuItem('Open a shell here', Terminal, () => {
                    setMenuOpen(false);
                    restartIn('shell');
                  })}
                  <div className="menu-sep" />
                  {menuItem('Delete session', Trash2, () => void remove(), undefined, true)}
                </div>
              </>
            )}
          </div>
        </div>
        <div className="faint meta session-facts">
          <span className="fact">
            <FolderGit2 size={11.5} /> {project.name}
          </span>
          {runsInWorktree(session, project) ? (
            <span className="fact">
              <GitBranch size={11.5} /> isolated worktree
            </span>
          ) : (
            <span className="fact">
              <FolderOpen size={11.5} /> main checkout
            </span>
          )}
          <span>{timeAgo(session.createdAt)}</span>
          <span className="grow" />
          <span className="mono ellipsis min-w-0 session-path" title={folder}>
            {folder}
          </span>
        </div>
        {folderGone && (
          <div className="session-missing">
            <MissingFolder path={project.path} onRemove={() => removeProject(project.id)} />
          </div>
        )}
        <div className="session-body">
          {held ? (
            opening === 'hold' && <NotStartedPanel createdAt={session.createdAt} color={agent.color} onStart={start} />
          ) : place.kind !== 'ready' ? (
            <WorktreePanel folder={place} />
          ) : (
            <>
              <TerminalView
                key={`${session.id}-${mode}-${restarts}-${starts}`}
                ptyId={terminalId(session.id, mode)}
                cwd={place.folder}
                program={program}
                args={spawnArgs(session, mode, restarts)}
                onExit={() => setRunning(false)}
                onSpawnError={spawnFailed}
              />
              {missing !== null && (
                <div className="term missing-agent" role="alert">
                  <div className="missing-agent-title">{missing.title}</div>
                  <div className="meta">{missing.found}</div>
                </div>
              )}
              {!running && missing === null && (
                <ExitPanel
                  age={timeAgo(session.createdAt)}
                  program={program}
                  color={agent.color}
                  onRestart={() => restartIn(mode)}
                />
              )}
            </>
          )}
        </div>
      </section>
    </div>
  );
}

interface RailRowProps {
  session: Session;
  selected: boolean;
  running: boolean;
  onOpen: () => void;
}

function RailRow({ session, selected, running, onOpen }: RailRowProps) {
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = stateOf(session);
  return (
    <button
      type="button"
      className={selected ? 'srail sel' : 'srail'}
      title={session.goal}
      onClick={onOpen}
      style={{ ['--a' as string]: agent.color }}
    >
      <span className="srail-bar" />
      <span className="srail-text">
        <span className="srail-top">
          <span
            className={running ? 'dot pulse' : 'dot'}
            style={{ background: running ? 'var(--live)' : state.color }}
          />
          <span className="ellipsis min-w-0 srail-goal">{session.goal}</span>
        </span>
        <span className="srail-sub">
          <span className="mono ellipsis min-w-0 srail-branch">{session.branch}</span>
          <span className="mono srail-agent" style={{ color: agent.color, background: agent.soft }}>
            {agent.label}
          </span>
          <span className="faint nowrap srail-age">{timeAgo(session.createdAt)}</span>
        </span>
      </span>
    </button>
  );
}
