import { FolderOpen, Plus, Trash2 } from 'lucide-react';
import { Fragment, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { MissingFolder } from '../components/MissingFolder';
import { ProjectIcon } from '../components/ProjectIcon';
import { api } from '../lib/bridge/commands';
import { errorText } from '../lib/bridge/errorText';
import { isDesktop } from '../lib/bridge/native';
import { useMissingFolders } from '../lib/projects/useMissingFolders';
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

export const NOT_DESKTOP_MESSAGE = 'Folder picking needs the desktop app — run `make run`.';

export function ProjectsPage() {
  const projects = useProjects();
  const sessions = useSessions();
  const navigate = useNavigate();
  const [mode, setMode] = useState<ProjectSortMode>('Recently added');
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const sorted = useMemo(() => sortProjects(projects, mode), [projects, mode]);
  const missing = useMissingFolders(useMemo(() => projects.map((p) => p.path), [projects]));
  const counts = useMemo(() => {
    const byProject = new Map<string, number>();
    for (const s of sessions) byProject.set(s.projectId, (byProject.get(s.projectId) ?? 0) + 1);
    return byProject;
  }, [sessions]);

  const add = async () => {
    setError(null);
    if (!isDesktop) {
      setError(NOT_DESKTOP_MESSAGE);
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
        <div className="page-top">
          <div>
            <h1>Your projects</h1>
            <div className="sub">{projects.length === 0 ? 'None yet' : `${projects.length} registered`}</div>
          </div>
          <span className="grow" />
          <button type="button" className="btn primary" disabled={adding} onClick={() => void add()}>
            <Plus size={15} /> {adding ? 'Opening…' : 'Add project'}
          </button>
        </div>
        {error !== null && (
          <div className="meta err-banner projects-err" role="alert">
            {error}
          </div>
        )}
        {projects.length === 0 ? (
          <button type="button" className="dashed projects-add" onClick={() => void add()}>
            <FolderOpen size={26} />
            <span className="projects-add-title">Add a folder to get started</span>
            <span className="meta faint">Any directory. Git repositories get branches, diffs and worktrees.</span>
          </button>
        ) : (
          <>
            <div className="projects-sort">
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
                <Fragment key={p.id}>
                  <div
                    className="prow link"
                    role="link"
                    tabIndex={0}
                    onClick={() => void navigate(`/project/${p.id}`)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter' && e.target === e.currentTarget) void navigate(`/project/${p.id}`);
                    }}
                  >
                    <ProjectIcon isGit={p.is_git} />
                    <span className="min-w-0">
                      <span title={p.name} className="ellipsis prow-name">
                        {p.name}
                      </span>
                      <span className="mono faint ellipsis prow-path">{p.path}</span>
                    </span>
                    {p.branch ? (
                      <span className="mono meta ellipsis prow-branch">{p.branch}</span>
                    ) : (
                      <span className="faint">—</span>
                    )}
                    <span className="meta faint">{p.is_git ? 'git' : 'folder'}</span>
                    <span className={count > 0 ? 'meta dim' : 'meta faint'}>{count > 0 ? count : '—'}</span>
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
                  {missing.has(p.path) && <MissingFolder path={p.path} onRemove={() => removeProject(p.id)} />}
                </Fragment>
              );
            })}
          </>
        )}
      </div>
    </div>
  );
}
