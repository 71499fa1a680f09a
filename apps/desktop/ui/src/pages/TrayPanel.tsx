import { ExternalLink, Moon, Plus, Power, Settings, Square, Sun, Terminal } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { agentKinds } from '../lib/agents/agents';
import { api } from '../lib/bridge/commands';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { refreshRunning, useRunning } from '../lib/stores/running';
import { loadSessions, type Session } from '../lib/stores/sessions';
import { isSessionLive } from '../lib/terminal/liveness';
import { sessionTerminalIds } from '../lib/terminal/terminalIds';
import { useHoldWhilePointed } from '../lib/view/holdWhilePointed';
import { logoUrl } from '../lib/view/logo';
import { applyTheme } from '../lib/view/theme';

export const TRAY_REFRESH_MS = 2_500;
export const AFTER_STOP_MS = 300;
const RECENT = 6;

const open = (route?: string) => void api.trayOpen(route).catch(() => {});

// The whole page of the tray panel window: sessions with their live state and a footer of actions.
export function TrayPanel() {
  const { theme } = usePrefs();
  const [sessions, setSessions] = useState<Session[]>([]);
  // This window starts no terminal and hears no exit: it asks for the running ones as it re-reads.
  const running = useRunning();
  const stopTimers = useRef(new Set<ReturnType<typeof setTimeout>>());

  // The main window writes the sessions; this window only reads them, afresh each time. A poll that
  // finds what the panel already shows keeps the old state: no render and nothing repainted.
  const refresh = useCallback(() => {
    const stored = loadSessions();
    setSessions((old) => (JSON.stringify(old) === JSON.stringify(stored) ? old : stored));
    refreshRunning().catch(() => {});
  }, []);

  useEffect(() => applyTheme(theme), [theme]);

  const layout = useMemo(
    () => ({
      running: sessions.filter((s) => isSessionLive(running, s.id)),
      recent: sessions.filter((s) => !isSessionLive(running, s.id)).slice(0, RECENT),
    }),
    [sessions, running],
  );
  const rows = useHoldWhilePointed(layout);
  const { release } = rows;

  useEffect(() => {
    const timers = stopTimers.current;
    // A panel shown again has no pointer in its list yet.
    const onOpen = () => {
      release();
      refresh();
    };
    refresh();
    window.addEventListener('vorn:tray-open', onOpen);
    const interval = setInterval(refresh, TRAY_REFRESH_MS);
    return () => {
      window.removeEventListener('vorn:tray-open', onOpen);
      clearInterval(interval);
      for (const t of timers) clearTimeout(t);
      timers.clear();
    };
  }, [refresh, release]);

  const stop = (session: Session) => {
    for (const id of sessionTerminalIds(session.id)) api.ptyKill(id).catch(() => {});
    const timer = setTimeout(() => {
      stopTimers.current.delete(timer);
      refresh();
    }, AFTER_STOP_MS);
    stopTimers.current.add(timer);
  };

  const liveCount = layout.running.length;
  const { running: runningRows, recent: recentRows } = rows.shown;
  const light = theme === 'light';

  return (
    <div className="tray-panel">
      <header>
        <img src={logoUrl} alt="" width={21} height={21} />
        <span className="tray-title">Vorn</span>
        <span className="grow" />
        {liveCount > 0 ? (
          <span className="tray-count on">
            <span className="pulse" />
            {liveCount} live
          </span>
        ) : (
          <span className="tray-count">idle</span>
        )}
      </header>
      <div className="tray-body" onMouseEnter={rows.hold} onMouseLeave={release}>
        {runningRows.length > 0 && (
          <section aria-label="Running">
            <div className="label tray-label">Running</div>
            {runningRows.map((s) => (
              <SessionRow
                key={s.id}
                session={s}
                live={isSessionLive(running, s.id)}
                onStop={isSessionLive(running, s.id) ? () => stop(s) : 'stopped'}
              />
            ))}
          </section>
        )}
        {recentRows.length > 0 && (
          <section aria-label="Recent">
            <div className="label tray-label">Recent</div>
            {recentRows.map((s) => (
              <SessionRow key={s.id} session={s} live={false} />
            ))}
          </section>
        )}
        {sessions.length === 0 && (
          <div className="tray-empty">
            <Terminal size={18} className="faint" />
            <span className="faint meta">No sessions yet</span>
          </div>
        )}
      </div>
      <footer>
        <button type="button" className="tray-act primary" onClick={() => open('/')}>
          <Plus size={14} /> New session
        </button>
        <button type="button" className="tray-act" title="Open the main window" onClick={() => open()}>
          <ExternalLink size={13} />
        </button>
        <button
          type="button"
          className="tray-act"
          title={light ? 'Dark theme' : 'Light theme'}
          onClick={() => {
            const next = light ? 'dark' : 'light';
            setPref('theme', next);
            applyTheme(next);
          }}
        >
          {light ? <Moon size={13} /> : <Sun size={13} />}
        </button>
        <button type="button" className="tray-act" title="Settings" onClick={() => open('/settings')}>
          <Settings size={13} />
        </button>
        <button
          type="button"
          className="tray-act danger"
          title="Quit Vorn — stops every agent"
          onClick={() => void api.appQuit().catch(() => {})}
        >
          <Power size={13} />
        </button>
      </footer>
    </div>
  );
}

interface SessionRowProps {
  session: Session;
  live: boolean;
  // A row held in place after its stop keeps an inert control where the stop was.
  onStop?: (() => void) | 'stopped';
}

function SessionRow({ session, live, onStop }: SessionRowProps) {
  // The stop is a button of its own beside the row's, so that the keyboard reaches it.
  return (
    <div className="tray-session">
      <button type="button" className="tray-open" onClick={() => open(`/session/${session.id}`)}>
        <span
          className="tray-bar"
          style={{ background: live ? agentKinds[session.agent]?.color : 'var(--border-strong)' }}
        />
        <div>
          <div className="tray-goal">{session.goal}</div>
          <div className="tray-meta mono">
            {live ? `${session.projectName} · ${session.branch}` : session.projectName}
          </div>
        </div>
      </button>
      {onStop && (
        <button
          type="button"
          className="tray-stop"
          title={onStop === 'stopped' ? 'Stopped' : 'Stop this agent'}
          aria-label={onStop === 'stopped' ? 'Stopped' : 'Stop this agent'}
          aria-disabled={onStop === 'stopped' || undefined}
          onClick={() => {
            if (onStop !== 'stopped') onStop();
          }}
        >
          <Square size={10} fill="currentColor" />
        </button>
      )}
    </div>
  );
}
