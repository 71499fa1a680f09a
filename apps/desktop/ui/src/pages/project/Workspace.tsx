import {
  ArrowLeft,
  FileCodeCorner,
  FolderGit2,
  FolderOpen,
  GitBranch,
  Plus,
  RefreshCw,
  SquareTerminal,
} from 'lucide-react';
import { useCallback, useRef, useState, type CSSProperties } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { Centred } from '../components/Centred';
import { CodeEditor, type EditorHandle } from '../components/CodeEditor';
import { Composer } from '../components/Composer';
import { FileTree } from '../components/FileTree';
import { GitPanel } from '../components/git/GitPanel';
import { RulesBrowser } from '../components/RulesBrowser';
import { UnsavedPrompt } from '../components/UnsavedPrompt';
import { WindowedList } from '../components/windowed/WindowedList';
import { agentKinds, sessionStates } from '../lib/agents/agents';
import { api } from '../lib/bridge/commands';
import { errorText } from '../lib/bridge/errorText';
import type { FileContent, GitStatus, WorktreeEntry } from '../lib/bridge/types';
import { useCommand } from '../lib/bridge/useCommand';
import { findProject, useProjects, type Project } from '../lib/stores/projects';
import { sessionsOfProject, useSessions, type Session } from '../lib/stores/sessions';
import { timeAgo } from '../lib/text/timeAgo';

export const projectTabs = ['Overview', 'Git', 'Files', 'Skills', 'Rules'] as const;
export type ProjectTab = (typeof projectTabs)[number];

interface LoadedFile {
  content: FileContent;
  readError: boolean;
}

const ellipsis: CSSProperties = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 };

const errorBanner: CSSProperties = {
  margin: 20,
  padding: '10px 12px',
  borderRadius: 8,
  color: 'var(--err)',
  background: 'var(--err-soft)',
};

export const changeCode = (status: string): string => status.replaceAll('.', '');
export const worktreeName = (w: WorktreeEntry): string => w.branch ?? w.head?.slice(0, 8) ?? 'detached';

function ProjectIcon({ isGit, box, size, radius }: { isGit: boolean; box: number; size: number; radius: number }) {
  return (
    <span
      style={{
        width: box,
        height: box,
        borderRadius: radius,
        flexShrink: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        color: isGit ? 'var(--brand)' : 'var(--fg-3)',
        background: isGit ? 'var(--brand-soft)' : 'var(--panel-3)',
      }}
    >
      {isGit ? <FolderGit2 size={size} /> : <FolderOpen size={size} />}
    </span>
  );
}

export function ProjectPage() {
  const { id = '' } = useParams();
  // Subscribed so that a project added or removed elsewhere shows at once.
  useProjects();
  const project = findProject(id);
  if (!project) {
    return (
      <div className="page">
        <div className="page-inner dim">
          Project not found.{' '}
          <Link to="/projects" style={{ color: 'var(--brand)' }}>
            Back to projects
          </Link>
        </div>
      </div>
    );
  }
  // A new project is a new workspace: no tab, selection or git data carries over.
  return <Workspace key={project.id} project={project} />;
}

function Workspace({ project }: { project: Project }) {
  const navigate = useNavigate();
  useSessions();
  const sessions = sessionsOfProject(project.id);
  const [tab, setTab] = useState<ProjectTab>('Overview');
  const [status, setStatus] = useState<GitStatus | null>(null);
  const [worktrees, setWorktrees] = useState<WorktreeEntry[]>([]);
  const [gitError, setGitError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  const [selected, setSelected] = useState<string | null>(null);
  const [loaded, setLoaded] = useState<LoadedFile | null>(null);
  const editor = useRef<EditorHandle>(null);
  const editorDirty = useRef(false);
  const onDirtyChange = useCallback((dirty: boolean) => {
    editorDirty.current = dirty;
  }, []);
  // What waits for the answer to "Save changes?" while the editor holds unsaved edits.
  const [pendingLeave, setPendingLeave] = useState<(() => void) | null>(null);

  const { path, is_git: isGit } = project;
  const reload = useCallback(() => setReloads((n) => n + 1), []);

  useCommand(
    () => {
      if (!isGit) return undefined;
      setGitError(null);
      return Promise.all([api.gitStatus(path), api.gitWorktrees(path)]);
    },
    [path, isGit, reloads],
    ([s, w]) => {
      setStatus(s);
      setWorktrees(w);
    },
    (e) => setGitError(errorText(e)),
  );

  useCommand(
    () => {
      if (selected === null) {
        setLoaded(null);
        return undefined;
      }
      return api.readFile(path, selected).then(
        (content) => ({ content, readError: false }),
        (e: unknown) => ({
          content: { path: selected, text: errorText(e), lines: 1, truncated: false, language: 'text', utf8: true },
          readError: true,
        }),
      );
    },
    [path, selected],
    setLoaded,
  );

  // Picking another file or leaving the Files tab would drop the editor's buffer: ask first.
  const leaveEditor = (action: () => void) => {
    if (tab === 'Files' && editorDirty.current) setPendingLeave(() => action);
    else action();
  };
  const selectFile = (file: string) => {
    if (file !== selected) leaveEditor(() => setSelected(file));
  };
  const switchTab = (next: ProjectTab) => {
    if (next !== tab) leaveEditor(() => setTab(next));
  };
  const finishLeave = () => {
    const action = pendingLeave;
    setPendingLeave(null);
    editorDirty.current = false;
    action?.();
  };

  const changes = status?.changes ?? [];
  const tabs = projectTabs.filter((t) => t !== 'Git' || isGit);
  const openSession = (s: Session) => void navigate(`/session/${s.id}`);

  const onSaved = (savedPath: string) => (text: string) =>
    setLoaded((l) =>
      l && !l.readError && l.content.path === savedPath ? { ...l, content: { ...l.content, text } } : l,
    );

  return (
    <div className="split">
      <aside className="rail">
        <div className="rail-head">
          <Link to="/projects" className="icon-btn" aria-label="Back to projects">
            <ArrowLeft size={16} />
          </Link>
          <ProjectIcon isGit={isGit} box={24} size={13} radius={7} />
          <span style={{ ...ellipsis, fontWeight: 620, fontSize: 13.5 }}>{project.name}</span>
          <span style={{ flex: 1 }} />
          {isGit && (
            <button type="button" className="icon-btn" title="Refresh" onClick={reload}>
              <RefreshCw size={13} />
            </button>
          )}
        </div>
        <div className="rail-body">
          <div style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '0 10px 6px' }}>
            <span className="label">Sessions</span>
            <span className="faint" style={{ fontSize: 11 }}>
              {sessions.length}
            </span>
            <span style={{ flex: 1 }} />
            <button
              type="button"
              className="icon-btn"
              title="New session"
              style={{ width: 22, height: 22 }}
              onClick={() => switchTab('Overview')}
            >
              <Plus size={12} />
            </button>
          </div>
          {sessions.length === 0 && (
            <div className="faint" style={{ fontSize: 11.5, padding: '0 10px' }}>
              None yet
            </div>
          )}
          {sessions.map((s) => (
            <RailSession key={s.id} session={s} onOpen={() => openSession(s)} />
          ))}
          <div style={{ height: 1, background: 'var(--border)', margin: '12px 4px' }} />
          {isGit ? (
            status && (
              <>
                <div className="label" style={{ padding: '0 10px 6px' }}>
                  Branch
                </div>
                <div
                  className="mono meta"
                  style={{ color: 'var(--git)', padding: '0 10px 14px', display: 'flex', alignItems: 'center', gap: 4 }}
                >
                  <GitBranch size={12.5} style={{ flexShrink: 0 }} /> <span style={ellipsis}>{status.branch}</span>
                  {(status.ahead > 0 || status.behind > 0) && (
                    <span className="faint">
                      {' '}
                      ↑{status.ahead} ↓{status.behind}
                    </span>
                  )}
                </div>
                <div style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '0 10px 6px' }}>
                  <span className="label">Changes</span>
                  <span className="faint" style={{ fontSize: 11.5 }}>
                    {changes.length}
                  </span>
                </div>
                {changes.length === 0 && (
                  <div className="meta faint" style={{ padding: '0 10px' }}>
                    Working tree clean
                  </div>
                )}
                <WindowedList
                  count={changes.length}
                  getKey={(i) => `${changes[i]!.staged ? 's' : 'u'}:${changes[i]!.path}`}
                  estimate={27}
                  renderRow={(i) => {
                    const c = changes[i]!;
                    return (
                      <button
                        key={`${c.staged ? 's' : 'u'}:${c.path}`}
                        type="button"
                        className="srow"
                        style={{ alignItems: 'center', padding: '4px 10px' }}
                        onClick={() => switchTab('Git')}
                      >
                        <span
                          className="mono"
                          style={{
                            fontSize: 10.5,
                            width: 18,
                            flexShrink: 0,
                            color: c.staged ? 'var(--live)' : 'var(--wait)',
                          }}
                        >
                          {changeCode(c.status)}
                        </span>
                        <span
                          className="mono"
                          title={c.path}
                          style={{
                            ...ellipsis,
                            fontSize: 11.5,
                            color: 'var(--fg-2)',
                            direction: 'rtl',
                            textAlign: 'left',
                          }}
                        >
                          {`\u200e${c.path}\u200e`}
                        </span>
                      </button>
                    );
                  }}
                />
                {worktrees.length > 1 && (
                  <>
                    <div style={{ display: 'flex', alignItems: 'center', gap: 6, padding: '14px 10px 6px' }}>
                      <span className="label">Worktrees</span>
                      <span className="faint" style={{ fontSize: 11.5 }}>
                        {worktrees.length}
                      </span>
                    </div>
                    {worktrees.map((w) => (
                      <div
                        key={w.path}
                        className="srow"
                        title={w.path}
                        style={{ alignItems: 'center', padding: '4px 10px' }}
                      >
                        <span
                          className="dot"
                          style={{ marginTop: 0, background: w.is_main ? 'var(--fg-3)' : 'var(--tree)' }}
                        />
                        <span className="mono" style={{ ...ellipsis, fontSize: 11.5, color: 'var(--fg-2)' }}>
                          {worktreeName(w)}
                        </span>
                        {w.prunable && (
                          <span
                            className="tag"
                            title="Its folder is gone; git worktree prune removes the entry"
                            style={{ color: 'var(--wait)', background: 'var(--wait-soft)', flexShrink: 0 }}
                          >
                            folder missing
                          </span>
                        )}
                      </div>
                    ))}
                  </>
                )}
              </>
            )
          ) : (
            <div className="meta faint" style={{ padding: '0 10px' }}>
              Not a git repository — files only.
            </div>
          )}
        </div>
      </aside>
      <section className="pane">
        <div className="pane-head">
          <div className="tabs" role="tablist">
            {tabs.map((t) => (
              <button
                key={t}
                type="button"
                role="tab"
                aria-selected={t === tab}
                className={t === tab ? 'tab active' : 'tab'}
                onClick={() => switchTab(t)}
              >
                {t}
              </button>
            ))}
          </div>
          <span style={{ flex: 1 }} />
          <span className="mono meta faint" title={path} style={{ ...ellipsis, maxWidth: 420 }}>
            {path}
          </span>
        </div>
        {gitError !== null && (
          <div className="meta" role="alert" style={errorBanner}>
            {gitError}
          </div>
        )}
        {tab === 'Overview' && (
          <Overview project={project} sessions={sessions} status={status} worktrees={worktrees} onOpen={openSession} />
        )}
        {tab === 'Git' && (
          <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
            <GitPanel root={path} onRefresh={reload} />
          </div>
        )}
        {tab === 'Files' && (
          <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
            <div style={{ width: 300, flexShrink: 0, borderRight: '1px solid var(--border)', minHeight: 0 }}>
              <FileTree root={path} selected={selected} onSelect={selectFile} />
            </div>
            {loaded ? (
              <CodeEditor
                path={loaded.content.path}
                text={loaded.content.text}
                language={loaded.content.language}
                truncated={loaded.content.truncated}
                utf8={loaded.content.utf8}
                root={loaded.readError ? undefined : path}
                onSaved={loaded.readError ? undefined : onSaved(loaded.content.path)}
                onDirtyChange={onDirtyChange}
                handle={editor}
              />
            ) : (
              <Centred style={{ flex: 1, gap: 10 }}>
                <FileCodeCorner size={22} />
                <span className="meta">Pick a file from the tree.</span>
              </Centred>
            )}
          </div>
        )}
        {(tab === 'Skills' || tab === 'Rules') && (
          <div style={{ flex: 1, minHeight: 0, display: 'flex' }}>
            <RulesBrowser key={tab} root={path} kind={tab === 'Skills' ? 'skills' : 'rules'} />
          </div>
        )}
      </section>
      {pendingLeave !== null && loaded && (
        <UnsavedPrompt
          name={loaded.content.path.slice(loaded.content.path.lastIndexOf('/') + 1)}
          onSave={async () => {
            const saved = (await editor.current?.save()) ?? false;
            if (saved) finishLeave();
            return saved;
          }}
          onDiscard={finishLeave}
          onCancel={() => setPendingLeave(null)}
        />
      )}
    </div>
  );
}

const stateOf = (s: Session) => sessionStates[s.state] ?? sessionStates.queued;

function RailSession({ session, onOpen }: { session: Session; onOpen: () => void }) {
  const state = stateOf(session);
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  return (
    <button type="button" className="srow" onClick={onOpen}>
      <span className={state.pulse ? 'dot pulse' : 'dot'} style={{ background: state.color }} />
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ ...ellipsis, display: 'block', fontSize: 12.5, color: 'var(--fg)' }}>{session.goal}</span>
        <span className="mono" style={{ ...ellipsis, display: 'block', fontSize: 10.5, color: 'var(--fg-3)' }}>
          {session.branch}
        </span>
      </span>
      <span
        title={agent.label}
        style={{ width: 5, height: 5, borderRadius: 99, background: agent.color, flexShrink: 0, marginTop: 8 }}
      />
    </button>
  );
}

interface OverviewProps {
  project: Project;
  sessions: Session[];
  status: GitStatus | null;
  worktrees: WorktreeEntry[];
  onOpen: (session: Session) => void;
}

function Overview({ project, sessions, status, worktrees, onOpen }: OverviewProps) {
  const changed = status?.changes.length ?? 0;
  const figures: { label: string; value: string; color: string }[] = [
    { label: 'Sessions', value: String(sessions.length), color: 'var(--fg)' },
    { label: 'Changed files', value: String(changed), color: changed > 0 ? 'var(--wait)' : 'var(--fg)' },
    { label: 'Worktrees', value: String(worktrees.length), color: worktrees.length > 1 ? 'var(--tree)' : 'var(--fg)' },
    { label: 'Ahead / behind', value: status ? `${status.ahead}/${status.behind}` : '—', color: 'var(--git)' },
  ];
  return (
    <div className="pane-body">
      <div
        style={{ display: 'flex', flexDirection: 'column', gap: 26, maxWidth: 860, margin: '0 auto', width: '100%' }}
      >
        <Composer size="inline" project={project} placeholder={`What should an agent do in ${project.name}?`} />
        <div
          style={{
            display: 'grid',
            gridTemplateColumns: 'repeat(4, minmax(0, 1fr))',
            gap: 1,
            background: 'var(--border)',
            border: '1px solid var(--border)',
            borderRadius: 12,
            overflow: 'hidden',
          }}
        >
          {figures.map((f) => (
            <div key={f.label} style={{ background: 'var(--panel)', padding: '14px 16px' }}>
              <div className="label">{f.label}</div>
              <div
                className="mono"
                data-testid={`figure-${f.label}`}
                style={{ fontSize: 22, fontWeight: 500, marginTop: 6, color: f.color }}
              >
                {f.value}
              </div>
            </div>
          ))}
        </div>
        {sessions.length > 0 && (
          <div>
            <div className="meta faint" style={{ marginBottom: 8 }}>
              <span className="label">Sessions</span> {sessions.length}
            </div>
            <div className="card" style={{ overflow: 'hidden' }}>
              {sessions.map((s) => {
                const state = stateOf(s);
                const agent = agentKinds[s.agent] ?? agentKinds.claude;
                return (
                  <button
                    key={s.id}
                    type="button"
                    className="listrow"
                    onClick={() => onOpen(s)}
                    style={{ width: '100%', border: 'none', background: 'transparent', textAlign: 'left' }}
                  >
                    <span
                      className={state.pulse ? 'dot pulse' : 'dot'}
                      style={{ background: state.color, marginTop: 0 }}
                    />
                    <span style={{ flex: 1, minWidth: 0 }}>
                      <span style={{ ...ellipsis, display: 'block', fontSize: 13.5 }}>{s.goal}</span>
                      <span className="mono faint" style={{ ...ellipsis, display: 'block', fontSize: 11 }}>
                        {s.branch}
                      </span>
                    </span>
                    <span className="tag" style={{ color: agent.color, background: agent.soft }}>
                      {agent.label}
                    </span>
                    <span className="meta" style={{ width: 62, flexShrink: 0, color: state.color }}>
                      {state.label}
                    </span>
                    <span className="meta faint" style={{ width: 64, flexShrink: 0 }}>
                      {timeAgo(s.createdAt)}
                    </span>
                    <span className="icon-btn" title="Open session" aria-hidden="true">
                      <SquareTerminal size={13} />
                    </span>
                  </button>
                );
              })}
            </div>
            <div className="meta faint" style={{ marginTop: 8 }}>
              Open a session to run its agent in a real terminal.
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
