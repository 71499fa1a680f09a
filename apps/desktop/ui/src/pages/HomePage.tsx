import { ArrowRight, FolderGit2, FolderPlus, Sparkles } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { Composer } from '../components/Composer';
import { stateOf } from '../lib/agents/agents';
import { api } from '../lib/bridge/commands';
import { isDesktop } from '../lib/bridge/native';
import { getPrefs, setPref } from '../lib/stores/prefs';
import { addProject, useProjects, type Project } from '../lib/stores/projects';
import { useSessions } from '../lib/stores/sessions';
import { timeAgo } from '../lib/text/timeAgo';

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
      <div className="home">
        {projects.length === 0 ? (
          <button type="button" className="dashed home-block home-add" onClick={() => void addFirst()}>
            <FolderPlus size={26} />
            <span className="home-add-title">Add a project to begin</span>
            <span className="faint meta">
              Point Vorn at a folder. Git repositories get branches, diffs and worktrees.
            </span>
          </button>
        ) : (
          <div className="home-block">
            <div className="meta home-ask">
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
          <div className="home-block home-recent">
            <div className="label home-recent-label">Recent sessions</div>
            {sessions.slice(0, 4).map((s) => {
              const state = stateOf(s);
              return (
                <button key={s.id} type="button" className="srow" onClick={() => void navigate(`/session/${s.id}`)}>
                  <span className={state.pulse ? 'dot pulse' : 'dot'} style={{ background: state.color }} />
                  <span className="grow min-w-0 ellipsis home-goal">{s.goal}</span>
                  <span className="faint meta ellipsis home-recent-project">{s.projectName}</span>
                  <span className="faint meta nowrap">{timeAgo(s.createdAt)}</span>
                </button>
              );
            })}
          </div>
        )}

        {projects.length > 0 && (
          <div className="home-block home-projects">
            {projects.slice(0, 6).map((p) => {
              const on = p.id === selected?.id;
              return (
                <button
                  key={p.id}
                  type="button"
                  className={on ? 'chip chosen' : 'chip'}
                  aria-pressed={on}
                  onClick={() => select(p)}
                >
                  <FolderGit2 size={12} color={on ? 'var(--brand)' : 'var(--fg-3)'} />
                  <span className="chip-name">{p.name}</span>
                </button>
              );
            })}
            <Link to="/projects" className="chip off">
              All projects <ArrowRight size={11} />
            </Link>
          </div>
        )}
      </div>
    </div>
  );
}
