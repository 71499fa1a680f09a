import { Inbox, LayoutGrid, List, Search, X } from 'lucide-react';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { Age } from '../components/Age';
import { ParticleField } from '../components/ParticleField';
import { SessionBoard } from '../components/SessionBoard';
import { agentKinds, stateOf } from '../lib/agents/agents';
import { matchSessions, orderSessions } from '../lib/sessions/sessionOrder';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { useProjects } from '../lib/stores/projects';
import { deleteSession, useSessions, type Session } from '../lib/stores/sessions';
import { useSameList } from '../lib/view/sameList';

export function SessionsPage() {
  const navigate = useNavigate();
  const sessions = useSessions();
  const projects = useProjects();
  const { sessionsLayout, sessionsProject } = usePrefs();
  const [filter, setFilter] = useState('');
  // The clear button goes away with the text: the focus stays in the field.
  const filterRef = useRef<HTMLInputElement>(null);

  // A key in the filter only matches: the order and the counts follow the sessions alone, and a key
  // that keeps every tile shown hands the board the same list, so it draws nothing again.
  const ordered = useMemo(() => orderSessions(sessions, sessionsProject), [sessions, sessionsProject]);
  const matched = useMemo(() => matchSessions(ordered, filter), [ordered, filter]);
  const visible = useSameList(matched);
  const { running, waiting, counts } = useMemo(() => sessionCounts(sessions), [sessions]);

  const open = useCallback((s: Session) => void navigate(`/session/${s.id}`), [navigate]);
  const remove = useCallback((s: Session) => deleteSession(s.id), []);

  if (sessions.length === 0) {
    return (
      <div className="page">
        <div className="page-inner notice">
          <Inbox size={26} color="var(--fg-3)" />
          <h1 className="notice-title">No sessions yet</h1>
          <div className="sub">Describe a goal on the home screen and it appears here.</div>
          <button type="button" className="btn primary notice-act" onClick={() => void navigate('/')}>
            Start one
          </button>
        </div>
      </div>
    );
  }

  const board = sessionsLayout === 'board';

  return (
    <div className="page relative">
      <ParticleField />
      <div className="page-inner board-inner">
        <div className="page-top wrap">
          <div>
            <h1>Sessions</h1>
            <div className="sub">
              {sessions.length} total
              {running > 0 && (
                <>
                  {' · '}
                  <span className="live">{running} running</span>
                </>
              )}
              {waiting > 0 && (
                <>
                  {' · '}
                  <span className="waiting">{waiting} waiting on you</span>
                </>
              )}
            </div>
          </div>
          <span className="grow" />
          <div className="relative">
            <Search size={12.5} className="faint filter-icon" />
            <input
              className="input filter-input"
              ref={filterRef}
              placeholder="Filter…"
              value={filter}
              onChange={(event) => setFilter(event.target.value)}
              style={{ paddingRight: filter ? 28 : 10 }}
            />
            {filter && (
              <button
                type="button"
                className="icon-btn filter-clear"
                title="Clear filter"
                onClick={() => {
                  setFilter('');
                  filterRef.current?.focus();
                }}
              >
                <X size={12} />
              </button>
            )}
          </div>
          <div className="seg">
            <button
              type="button"
              title="Board"
              className={board ? 'active' : undefined}
              onClick={() => setPref('sessionsLayout', 'board')}
            >
              <LayoutGrid size={12} />
            </button>
            <button
              type="button"
              title="List"
              className={board ? undefined : 'active'}
              onClick={() => setPref('sessionsLayout', 'list')}
            >
              <List size={12} />
            </button>
          </div>
        </div>

        {projects.length > 1 && (
          <div className="board-chips">
            <button
              type="button"
              className={sessionsProject === null ? 'chip chosen' : 'chip'}
              onClick={() => setPref('sessionsProject', null)}
            >
              All
            </button>
            {projects
              .filter((p) => counts.has(p.id))
              .map((p) => {
                const chosen = p.id === sessionsProject;
                return (
                  <button
                    key={p.id}
                    type="button"
                    className={chosen ? 'chip chosen' : 'chip'}
                    onClick={() => setPref('sessionsProject', chosen ? null : p.id)}
                  >
                    <span className="chip-name">{p.name}</span> <span className="faint">{counts.get(p.id)}</span>
                  </button>
                );
              })}
          </div>
        )}

        <div className="board-body">
          {visible.length === 0 ? (
            <div className="dim board-none">Nothing matches.</div>
          ) : board ? (
            <SessionBoard sessions={visible} onOpen={open} onRemove={remove} />
          ) : (
            <div className="card">
              {visible.map((s) => (
                <ListRow key={s.id} session={s} onOpen={() => open(s)} />
              ))}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

function sessionCounts(sessions: readonly Session[]) {
  let running = 0;
  let waiting = 0;
  const counts = new Map<string, number>();
  for (const s of sessions) {
    if (s.state === 'running') running++;
    if (s.state === 'waiting') waiting++;
    counts.set(s.projectId, (counts.get(s.projectId) ?? 0) + 1);
  }
  return { running, waiting, counts };
}

function ListRow({ session, onOpen }: { session: Session; onOpen: () => void }) {
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = stateOf(session);
  return (
    <button type="button" className="listrow bare" onClick={onOpen}>
      <span className={state.pulse ? 'dot level pulse' : 'dot level'} style={{ background: state.color }} />
      <span className="grow min-w-0 list-text">
        <span className="ellipsis list-goal">{session.goal}</span>
        <span className="mono faint ellipsis list-branch">{session.branch}</span>
      </span>
      <span className="tag" style={{ color: agent.color, background: agent.soft }}>
        {agent.label}
      </span>
      <span className="meta list-state" style={{ color: state.color }}>
        {state.label}
      </span>
      <span className="faint meta ellipsis list-project">{session.projectName}</span>
      <span className="faint meta list-age">
        <Age at={session.createdAt} />
      </span>
    </button>
  );
}
