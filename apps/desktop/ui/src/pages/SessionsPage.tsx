import { Inbox, LayoutGrid, List, Search, X } from 'lucide-react';
import { useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { Age } from '../components/Age';
import { ParticleField } from '../components/ParticleField';
import { SessionTile } from '../components/SessionTile';
import { agentKinds, sessionStates } from '../lib/agents/agents';
import { visibleSessions } from '../lib/sessions/sessionOrder';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { useProjects } from '../lib/stores/projects';
import { deleteSession, useSessions, type Session } from '../lib/stores/sessions';

const chosenChip = { color: 'var(--brand)', background: 'var(--brand-soft)', borderColor: 'transparent' } as const;

export function SessionsPage() {
  const navigate = useNavigate();
  const sessions = useSessions();
  const projects = useProjects();
  const { sessionsLayout, sessionsProject } = usePrefs();
  const [filter, setFilter] = useState('');
  // The clear button goes away with the text: the focus stays in the field.
  const filterRef = useRef<HTMLInputElement>(null);

  const visible = useMemo(
    () => visibleSessions(sessions, sessionsProject, filter),
    [sessions, sessionsProject, filter],
  );

  if (sessions.length === 0) {
    return (
      <div className="page">
        <div className="page-inner" style={{ maxWidth: 560, textAlign: 'center', paddingTop: 120 }}>
          <Inbox size={26} color="var(--fg-3)" />
          <h1 style={{ marginTop: 16 }}>No sessions yet</h1>
          <div className="sub">Describe a goal on the home screen and it appears here.</div>
          <button type="button" className="btn primary" style={{ marginTop: 20 }} onClick={() => void navigate('/')}>
            Start one
          </button>
        </div>
      </div>
    );
  }

  const running = sessions.filter((s) => s.state === 'running').length;
  const waiting = sessions.filter((s) => s.state === 'waiting').length;
  const counts = new Map<string, number>();
  for (const s of sessions) counts.set(s.projectId, (counts.get(s.projectId) ?? 0) + 1);
  const open = (s: Session) => void navigate(`/session/${s.id}`);
  const board = sessionsLayout === 'board';

  return (
    <div className="page" style={{ position: 'relative' }}>
      <ParticleField />
      <div className="page-inner" style={{ position: 'relative', zIndex: 1 }}>
        <div style={{ display: 'flex', alignItems: 'flex-end', gap: 16, flexWrap: 'wrap' }}>
          <div>
            <h1>Sessions</h1>
            <div className="sub">
              {sessions.length} total
              {running > 0 && (
                <>
                  {' · '}
                  <span style={{ color: 'var(--live)' }}>{running} running</span>
                </>
              )}
              {waiting > 0 && (
                <>
                  {' · '}
                  <span style={{ color: 'var(--wait)' }}>{waiting} waiting on you</span>
                </>
              )}
            </div>
          </div>
          <span style={{ flex: 1 }} />
          <div style={{ position: 'relative' }}>
            <Search size={12.5} className="faint" style={{ position: 'absolute', left: 10, top: 10 }} />
            <input
              className="input"
              ref={filterRef}
              placeholder="Filter…"
              value={filter}
              onChange={(event) => setFilter(event.target.value)}
              style={{ width: 200, paddingLeft: 28, paddingRight: filter ? 28 : 10 }}
            />
            {filter && (
              <button
                type="button"
                className="icon-btn"
                title="Clear filter"
                onClick={() => {
                  setFilter('');
                  filterRef.current?.focus();
                }}
                style={{ position: 'absolute', right: 2, top: 2, width: 28, height: 28 }}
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
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 6, marginTop: 18 }}>
            <button
              type="button"
              className="chip"
              onClick={() => setPref('sessionsProject', null)}
              style={sessionsProject === null ? chosenChip : undefined}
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
                    className="chip"
                    onClick={() => setPref('sessionsProject', chosen ? null : p.id)}
                    style={chosen ? chosenChip : undefined}
                  >
                    {p.name} <span className="faint">{counts.get(p.id)}</span>
                  </button>
                );
              })}
          </div>
        )}

        <div style={{ marginTop: 20 }}>
          {visible.length === 0 ? (
            <div className="dim" style={{ textAlign: 'center', padding: 60 }}>
              Nothing matches.
            </div>
          ) : board ? (
            <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(300px, 1fr))', gap: 14 }}>
              {visible.map((s) => (
                <SessionTile key={s.id} session={s} onOpen={() => open(s)} onRemove={() => deleteSession(s.id)} />
              ))}
            </div>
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

function ListRow({ session, onOpen }: { session: Session; onOpen: () => void }) {
  const agent = agentKinds[session.agent] ?? agentKinds.claude;
  const state = sessionStates[session.state] ?? sessionStates.queued;
  return (
    <button
      type="button"
      className="listrow"
      onClick={onOpen}
      style={{ border: 'none', background: 'transparent', width: '100%', textAlign: 'left' }}
    >
      <span className={state.pulse ? 'dot pulse' : 'dot'} style={{ background: state.color, marginTop: 0 }} />
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <span style={{ fontSize: 13.5, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
          {session.goal}
        </span>
        <span className="mono faint" style={{ fontSize: 11, marginTop: 2 }}>
          {session.branch}
        </span>
      </span>
      <span className="tag" style={{ color: agent.color, background: agent.soft }}>
        {agent.label}
      </span>
      <span className="meta" style={{ color: state.color, width: 62 }}>
        {state.label}
      </span>
      <span
        className="faint meta"
        style={{ width: 96, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
      >
        {session.projectName}
      </span>
      <span className="faint meta" style={{ width: 62 }}>
        <Age at={session.createdAt} />
      </span>
    </button>
  );
}
