import { SquareTerminal } from 'lucide-react';
import { Composer } from '../../components/Composer';
import { agentKinds, stateOf } from '../../lib/agents/agents';
import type { GitStatus, WorktreeEntry } from '../../lib/bridge/types';
import type { Project } from '../../lib/stores/projects';
import type { Session } from '../../lib/stores/sessions';
import { timeAgo } from '../../lib/text/timeAgo';

interface OverviewProps {
  project: Project;
  sessions: Session[];
  status: GitStatus | null;
  worktrees: WorktreeEntry[];
  onOpen: (session: Session) => void;
}

export function Overview({ project, sessions, status, worktrees, onOpen }: OverviewProps) {
  const changed = status?.changes.length ?? 0;
  const figures: { label: string; value: string; color: string }[] = [
    { label: 'Sessions', value: String(sessions.length), color: 'var(--fg)' },
    {
      label: 'Changed files',
      value: String(changed),
      color: changed > 0 ? 'var(--wait)' : 'var(--fg)',
    },
    {
      label: 'Worktrees',
      value: String(worktrees.length),
      color: worktrees.length > 1 ? 'var(--tree)' : 'var(--fg)',
    },
    {
      label: 'Ahead / behind',
      value: status ? `${status.ahead}/${status.behind}` : '—',
      color: 'var(--git)',
    },
  ];
  return (
    <div className="pane-body">
      <div className="overview">
        <Composer size="inline" project={project} placeholder={`What should an agent do in ${project.name}?`} />
        <div className="figures">
          {figures.map((f) => (
            <div key={f.label} className="figure">
              <div className="label">{f.label}</div>
              <div className="mono figure-value" data-testid={`figure-${f.label}`} style={{ color: f.color }}>
                {f.value}
              </div>
            </div>
          ))}
        </div>
        {sessions.length > 0 && (
          <div>
            <div className="meta faint overview-count">
              <span className="label">Sessions</span> {sessions.length}
            </div>
            <div className="card clip">
              {sessions.map((s) => {
                const state = stateOf(s);
                const agent = agentKinds[s.agent] ?? agentKinds.claude;
                return (
                  <button key={s.id} type="button" className="listrow bare" onClick={() => onOpen(s)}>
                    <span
                      className={state.pulse ? 'dot level pulse' : 'dot level'}
                      style={{ background: state.color }}
                    />
                    <span className="grow min-w-0">
                      <span className="ellipsis min-w-0 overview-goal">{s.goal}</span>
                      <span className="mono faint ellipsis min-w-0 overview-branch">{s.branch}</span>
                    </span>
                    <span className="tag" style={{ color: agent.color, background: agent.soft }}>
                      {agent.label}
                    </span>
                    <span className="meta list-state no-shrink" style={{ color: state.color }}>
                      {state.label}
                    </span>
                    <span className="meta faint overview-age">{timeAgo(s.createdAt)}</span>
                    <span className="icon-btn" title="Open session" aria-hidden="true">
                      <SquareTerminal size={13} />
                    </span>
                  </button>
                );
              })}
            </div>
            <div className="meta faint overview-note">Open a session to run its agent in a real terminal.</div>
          </div>
        )}
      </div>
    </div>
  );
}
