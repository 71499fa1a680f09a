import { ArrowLeft, FileCodeCorner, GitBranch, Plus, RefreshCw } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { Centred } from '../../components/Centred';
import { CodeEditor, type EditorHandle } from '../../components/CodeEditor';
import { FileTree } from '../../components/FileTree';
import { GitPanel } from '../../components/git/GitPanel';
import { MissingFolder } from '../../components/MissingFolder';
import { ProjectIcon } from '../../components/ProjectIcon';
import { RulesBrowser } from '../../components/RulesBrowser';
import { UnsavedPrompt } from '../../components/UnsavedPrompt';
import { WindowedList } from '../../components/windowed/WindowedList';
import { api } from '../../lib/bridge/commands';
import { errorText } from '../../lib/bridge/errorText';
import type { FileContent, GitStatus, WorktreeEntry } from '../../lib/bridge/types';
import { useCommand } from '../../lib/bridge/useCommand';
import { useMissingFolders } from '../../lib/projects/useMissingFolders';
import { removeProject, type Project } from '../../lib/stores/projects';
import { sessionsOfProject, useSessions, type Session } from '../../lib/stores/sessions';
import { Overview } from './Overview';
import { WorktreeHead } from './WorktreeHead';
import { RailSession } from './RailSession';

const projectTabs = ['Overview', 'Git', 'Files', 'Skills', 'Rules'] as const;
type ProjectTab = (typeof projectTabs)[number];

interface LoadedFile {
  content: FileContent;
  readError: boolean;
}

const changeCode = (status: string): string => status.replaceAll('.', '');
const worktreeName = (w: WorktreeEntry): string => w.branch ?? w.head?.slice(0, 8) ?? 'detached';

// What a page that sent the user here had to say (a deleted session's kept worktree).
function useArrivalNote(): string | null {
  const state: unknown = useLocation().state;
  if (typeof state !== 'object' || state === null || !('note' in state)) return null;
  return typeof state.note === 'string' ? state.note : null;
}

// The project page: its sessions, branch, changes and worktrees in the rail, a tab for each view beside.
export function Workspace({ project }: { project: Project }) {
  const navigate = useNavigate();
  useSessions();
  const sessions = sessionsOfProject(project.id);
  const [tab, setTab] = useState<ProjectTab>('Overview');
  const [status, setStatus] = useState<GitStatus | null>(null);
  const [worktrees, setWorktrees] = useState<WorktreeEntry[]>([]);
  const [gitError, setGitError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);
  // The worktree the Git tab shows instead of the main checkout, when one was chosen in the rail.
  const [shownWorktree, setShownWorktree] = useState<WorktreeEntry | null>(null);
  const note = useArrivalNote();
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
  const missing = useMissingFolders([path]).has(path);
  const reload = useCallback(() => setReloads((n) => n + 1), []);

  useCommand(
    () => {
      if (!isGit) return undefined;
      setGitError(null);
      return Promise.all([api.gitStatus(path), api.gitWorktrees(path)]);
    },
    // reloads is read by no one: it changes to ask again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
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
          content: {
            path: selected,
            text: errorText(e),
            lines: 1,
            truncated: false,
            language: 'text',
            utf8: true,
            cut_lines: 0,
          },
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
  const showWorktree = (w: WorktreeEntry) => {
    leaveEditor(() => {
      setShownWorktree(w.is_main ? null : w);
      setTab('Git');
    });
  };
  const gitRoot = shownWorktree?.path ?? path;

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
          <ProjectIcon isGit={isGit} small />
          <span className="ellipsis min-w-0 rail-title">{project.name}</span>
          <span className="grow" />
          {isGit && (
            <button type="button" className="icon-btn" title="Refresh" onClick={reload}>
              <RefreshCw size={13} />
            </button>
          )}
        </div>
        <div className="rail-body">
          <div className="rail-section">
            <span className="label">Sessions</span>
            <span className="faint count">{sessions.length}</span>
            <span className="grow" />
            <button type="button" className="icon-btn tiny" title="New session" onClick={() => switchTab('Overview')}>
              <Plus size={12} />
            </button>
          </div>
          {sessions.length === 0 && <div className="faint rail-note rail-count">None yet</div>}
          {sessions.map((s) => (
            <RailSession key={s.id} session={s} onOpen={() => openSession(s)} />
          ))}
          <div className="rail-sep" />
          {isGit ? (
            status && (
              <>
                <div className="label rail-label">Branch</div>
                <div className="mono meta rail-branch">
                  <GitBranch size={12.5} className="no-shrink" />{' '}
                  <span className="ellipsis min-w-0">{status.branch}</span>
                  {(status.ahead > 0 || status.behind > 0) && (
                    <span className="faint">
                      {' '}
                      ↑{status.ahead} ↓{status.behind}
                    </span>
                  )}
                </div>
                <div className="rail-section">
                  <span className="label">Changes</span>
                  <span className="faint rail-count">{changes.length}</span>
                </div>
                {changes.length === 0 && <div className="meta faint rail-note">Working tree clean</div>}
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
                        className="srow rail-row"
                        onClick={() => switchTab('Git')}
                      >
                        <span
                          className="mono change-code"
                          style={{
                            color: c.staged ? 'var(--live)' : 'var(--wait)',
                          }}
                        >
                          {changeCode(c.status)}
                        </span>
                        <span className="mono ellipsis min-w-0 rail-mono cut-start" title={c.path}>
                          {`\u200e${c.path}\u200e`}
                        </span>
                      </button>
                    );
                  }}
                />
                {worktrees.length > 1 && (
                  <>
                    <div className="rail-section spaced">
                      <span className="label">Worktrees</span>
                      <span className="faint rail-count">{worktrees.length}</span>
                    </div>
                    {worktrees.map((w) => (
                      <button
                        key={w.path}
                        type="button"
                        className="srow rail-row"
                        title={w.path}
                        aria-pressed={tab === 'Git' && gitRoot === w.path}
                        onClick={() => showWorktree(w)}
                      >
                        <span
                          className="dot level"
                          style={{
                            background: w.is_main ? 'var(--fg-3)' : 'var(--tree)',
                          }}
                        />
                        <span className="mono ellipsis min-w-0 rail-mono">{worktreeName(w)}</span>
                        {w.prunable && (
                          <span
                            className="tag tone-wait no-shrink"
                            title="Its folder is gone; git worktree prune removes the entry"
                          >
                            folder missing
                          </span>
                        )}
                      </button>
                    ))}
                  </>
                )}
              </>
            )
          ) : (
            <div className="meta faint rail-note">Not a git repository — files only.</div>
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
          <span className="grow" />
          <span className="mono meta faint ellipsis min-w-0 head-path" title={path}>
            {path}
          </span>
        </div>
        {note !== null && (
          <div className="meta pane-note" role="status">
            {note}
          </div>
        )}
        {missing && (
          <div className="pane-err">
            <MissingFolder
              path={path}
              onRemove={() => {
                removeProject(project.id);
                void navigate('/projects');
              }}
            />
          </div>
        )}
        {gitError !== null && !missing && (
          <div className="meta err-banner pane-err" role="alert">
            {gitError}
          </div>
        )}
        {tab === 'Overview' && (
          <Overview project={project} sessions={sessions} status={status} worktrees={worktrees} onOpen={openSession} />
        )}
        {tab === 'Git' && (
          <div className="tab-body column">
            {shownWorktree && <WorktreeHead worktree={shownWorktree} onBack={() => setShownWorktree(null)} />}
            <GitPanel key={gitRoot} root={gitRoot} onRefresh={reload} />
          </div>
        )}
        {tab === 'Files' && (
          <div className="tab-body">
            <div className="tree-col">
              <FileTree root={path} selected={selected} onSelect={selectFile} />
            </div>
            {loaded ? (
              <CodeEditor
                path={loaded.content.path}
                text={loaded.content.text}
                language={loaded.content.language}
                truncated={loaded.content.truncated}
                utf8={loaded.content.utf8}
                cutLines={loaded.content.cut_lines}
                root={loaded.readError ? undefined : path}
                onSaved={loaded.readError ? undefined : onSaved(loaded.content.path)}
                onDirtyChange={onDirtyChange}
                handle={editor}
              />
            ) : (
              <Centred className="grow pick-file">
                <FileCodeCorner size={22} />
                <span className="meta">Pick a file from the tree.</span>
              </Centred>
            )}
          </div>
        )}
        {(tab === 'Skills' || tab === 'Rules') && (
          <div className="tab-body">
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
