import { ArrowRight, FolderGit2, FolderPlus, Sparkles } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { Composer } from '../components/Composer';
import { sessionStates } from '../lib/agents/agents';
import { api } from '../lib/bridge/commands';
import { isDesktop } from '../lib/bridge/native';
import { getPrefs, setPref } from '../lib/stores/prefs';
import { addProject, useProjects, type Project } from '../lib/stores/projects';
import { useSessions } from '../lib/stores/sessions';
import { timeAgo } from '../lib/text/timeAgo';

const block = { width: '100%', maxWidth: 720 } as const;

function initialSelection(projects: readonly Project[]): Project | undefined {
  const last = getPrefs().lastProjectId;
  return projects.find((p) => p.id === last) ?? projects[0];
}

export function HomePage() {
  const navigate = useNavigate();
  const { key: visit } = useLocation();
  const projects = useProjects();
  const sessions = useSessions();
  // The first choice is only read; an explicit selection writes lastProjectId.
  const [selected, setSelected] = useState<Project | undefined>(() => initialSelection(projects));

  const select = (project: Project | undefined) => {
    setSelected(project);
    setPref('lastProjectId', project?.id ?? null);
  };

  useEffect(() => {
    const stillStored = selected && projects.some((p) => p.id === selected.id);
    if (!stillStored && projects.length > 0) select(initialSelection(projects));
    else if (!stillStored && selected) setSelected(undefined);
  }, [projects, selected]);

  const addFirst = async () => {
    if (!isDesktop) return;
    try {
      const folder = await api.pickFolder();
      if (folder === null) return;
      select(addProject(await api.inspectProject(folder)));
    } catch {
      // A failed pick or inspection changes nothing here.
    }
  };

  return (
    <div className="page">
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', padding: '48px 24px', gap: 26 }}>
        {projects.length === 0 ? (
          <button
            type="button"
            className="dashed"
            onClick={() => void addFirst()}
            style={{
              ...block,
              padding: '60px 24px',
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              gap: 12,
            }}
          >
            <FolderPlus size={26} />
            <span style={{ fontWeight: 600, fontSize: 15 }}>Add a project to begin</span>
            <span className="faint meta">
              Point Vorn at a folder. Git repositories get branches, diffs and worktrees.
            </span>
          </button>
        ) : (
          <div style={block}>
            <div
              className="meta"
              style={{
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                gap: 6,
                color: 'var(--fg-3)',
                marginBottom: 14,
              }}
            >
              <Sparkles size={13} /> What should an agent work on?
            </div>
            <Composer
              autoFocus
              focusKey={visit}
              project={selected}
              onProjectChange={select}
              onCreated={(id) => void navigate(`/session/${id}`)}
            />
          </div>
        )}

        {sessions.length > 0 && (
          <div style={{ ...block, display: 'flex', flexDirection: 'column', gap: 4 }}>
            <div className="label" style={{ marginBottom: 6 }}>
              Recent sessions
            </div>
            {sessions.slice(0, 4).map((s) => {
              const state = sessionStates[s.state] ?? sessionStates.queued;
              return (
                <button key={s.id} type="button" className="srow" onClick={() => void navigate(`/session/${s.id}`)}>
                  <span className={state.pulse ? 'dot pulse' : 'dot'} style={{ background: state.color }} />
                  <span
                    style={{
                      flex: 1,
                      minWidth: 0,
                      fontSize: 13,
                      overflow: 'hidden',
                      textOverflow: 'ellipsis',
                      whiteSpace: 'nowrap',
                    }}
                  >
                    {s.goal}
                  </span>
                  <span className="faint meta" style={{ whiteSpace: 'nowrap' }}>
                    {s.projectName}
                  </span>
                  <span className="faint meta" style={{ whiteSpace: 'nowrap' }}>
                    {timeAgo(s.createdAt)}
                  </span>
                </button>
              );
            })}
          </div>
        )}

        {projects.length > 0 && (
          <div style={{ ...block, display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 8 }}>
            {projects.slice(0, 6).map((p) => {
              const on = p.id === selected?.id;
              return (
                <button
                  key={p.id}
                  type="button"
                  className="chip"
                  aria-pressed={on}
                  onClick={() => select(p)}
                  style={
                    on
                      ? { color: 'var(--brand)', background: 'var(--brand-soft)', borderColor: 'transparent' }
                      : undefined
                  }
                >
                  <FolderGit2 size={12} color={on ? 'var(--brand)' : 'var(--fg-3)'} />
                  {p.name}
                </button>
              );
            })}
            <Link to="/projects" className="chip" style={{ color: 'var(--fg-3)' }}>
              All projects <ArrowRight size={11} />
            </Link>
          </div>
        )}
      </div>
    </div>
  );
}
