import { FolderGit2, FolderOpen, Plus, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { api } from '../lib/bridge/commands';
import { errorText } from '../lib/bridge/errorText';
import { isDesktop } from '../lib/bridge/native';
import { addProject, removeProject, useProjects, type Project } from '../lib/stores/projects';
import { useSessions } from '../lib/stores/sessions';

export const projectSortModes = ['Recently added', 'Name', 'Path'] as const;
export type ProjectSortMode = (typeof projectSortModes)[number];

export function sortProjects(projects: readonly Project[], mode: ProjectSortMode): Project[] {
  const copy = [...projects];
  switch (mode) {
    case 'Name':
      return copy.sort((a, b) => a.name.localeCompare(b.name));
    case 'Path':
      return copy.sort((a, b) => a.path.localeCompare(b.path));
    case 'Recently added':
      return copy.sort((a, b) => b.addedAt - a.addedAt);
  }
}

export const notDesktopMessage = 'Folder picking needs the desktop app — run `make run`.';

const banner = {
  marginTop: 16,
  padding: '10px 12px',
  borderRadius: 8,
  color: 'var(--err)',
  background: 'var(--err-soft)',
} as const;

export function ProjectsPage() {
  const projects = useProjects();
  const sessions = useSessions();
  const navigate = useNavigate();
  const [mode, setMode] = useState<ProjectSortMode>('Recently added');
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const sorted = useMemo(() => sortProjects(projects, mode), [projects, mode]);
  const counts = useMemo(() => {
    const byProject = new Map<string, number>();
    for (const s of sessions) byProject.set(s.projectId, (byProject.get(s.projectId) ?? 0) + 1);
    return byProject;
  }, [sessions]);

  const add = async () => {
    setError(null);
    if (!isDesktop) {
      setError(notDesktopMessage);
      return;
    }
    setAdding(true);
    try {
      const folder = await api.pickFolder();
      if (folder !== null) addProject(await api.inspectProject(folder));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setAdding(false);
    }
  };

  return (
    <div className="page">
      <div className="page-inner">
        <div style={{ display: 'flex', alignItems: 'flex-end', gap: 16 }}>
          <div>
            <h1>Your projects</h1>
            <div className="sub">{projects.length === 0 ? 'None yet' : `${projects.length} registered`}</div>
          </div>
          <span style={{ flex: 1 }} />
          <button type="button" className="btn primary" disabled={adding} onClick={() => void add()}>
            <Plus size={15} /> {adding ? 'Opening…' : 'Add project'}
          </button>
        </div>
        {error !== null && (
          <div className="meta" role="alert" style={banner}>
            {error}
          </div>
        )}
        {projects.length === 0 ? (
          <button
            type="button"
            className="dashed"
            onClick={() => void add()}
            style={{
              width: '100%',
              marginTop: 24,
              padding: '56px 20px',
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              gap: 10,
            }}
          >
            <FolderOpen size={26} />
            <span style={{ fontWeight: 550 }}>Add a folder to get started</span>
            <span className="meta faint">Any directory. Git repositories get branches, diffs and worktrees.</span>
          </button>
        ) : (
          <>
            <div style={{ display: 'flex', alignItems: 'center', gap: 10, margin: '24px 0 14px' }}>
              <span className="meta faint">Sort by</span>
              <div className="seg">
                {projectSortModes.map((m) => (
                  <button
                    key={m}
                    type="button"
                    className={m === mode ? 'active' : undefined}
                    onClick={() => setMode(m)}
                  >
                    {m}
                  </button>
                ))}
              </div>
            </div>
            <div className="prow-head label">
              <span />
              <span>Project</span>
              <span>Branch</span>
              <span>Kind</span>
              <span>Sessions</span>
              <span />
            </div>
            {sorted.map((p) => {
              const count = counts.get(p.id) ?? 0;
              return (
                <div
                  key={p.id}
                  className="prow"
                  role="link"
                  tabIndex={0}
                  style={{ cursor: 'pointer' }}
                  onClick={() => void navigate(`/project/${p.id}`)}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter' && e.target === e.currentTarget) void navigate(`/project/${p.id}`);
                  }}
                >
                  <span
                    style={{
                      width: 32,
                      height: 32,
                      borderRadius: 9,
                      display: 'flex',
                      alignItems: 'center',
                      justifyContent: 'center',
                      color: p.is_git ? 'var(--brand)' : 'var(--fg-3)',
                      background: p.is_git ? 'var(--brand-soft)' : 'var(--panel-3)',
                    }}
                  >
                    {p.is_git ? <FolderGit2 size={16} /> : <FolderOpen size={16} />}
                  </span>
                  <span style={{ minWidth: 0 }}>
                    <span
                      title={p.name}
                      style={{
                        display: 'block',
                        fontWeight: 600,
                        fontSize: 13.5,
                        whiteSpace: 'nowrap',
                        overflow: 'hidden',
                        textOverflow: 'ellipsis',
                      }}
                    >
                      {p.name}
                    </span>
                    <span
                      className="mono faint"
                      style={{
                        display: 'block',
                        fontSize: 11.5,
                        whiteSpace: 'nowrap',
                        overflow: 'hidden',
                        textOverflow: 'ellipsis',
                      }}
                    >
                      {p.path}
                    </span>
                  </span>
                  {p.branch ? (
                    <span
                      className="mono meta"
                      style={{
                        color: 'var(--git)',
                        overflow: 'hidden',
                        textOverflow: 'ellipsis',
                        whiteSpace: 'nowrap',
                      }}
                    >
                      {p.branch}
                    </span>
                  ) : (
                    <span style={{ color: 'var(--fg-3)' }}>—</span>
                  )}
                  <span className="meta faint">{p.is_git ? 'git' : 'folder'}</span>
                  <span className="meta" style={{ color: count > 0 ? 'var(--fg-2)' : 'var(--fg-3)' }}>
                    {count > 0 ? count : '—'}
                  </span>
                  <button
                    type="button"
                    className="icon-btn"
                    title="Remove from Vorn"
                    onClick={(e) => {
                      e.stopPropagation();
                      removeProject(p.id);
                    }}
                  >
                    <Trash2 size={14} />
                  </button>
                </div>
              );
            })}
          </>
        )}
      </div>
    </div>
  );
}
