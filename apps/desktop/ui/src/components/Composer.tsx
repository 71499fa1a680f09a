import { ChevronDown, CornerDownLeft, EyeOff, FolderGit2, GitBranchPlus } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useAgentPresence } from '../lib/agents/agentPresence';
import { agentKinds } from '../lib/agents/agents';
import { useWorktreeSupport } from '../lib/git/worktreeSupport';
import { keyCap } from '../lib/keys/keyCaps';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { useProjects, type Project } from '../lib/stores/projects';
import { createSession, type Session } from '../lib/stores/sessions';
import { onMenuKey, useMenuFocus } from '../lib/view/menuKeys';
import { AgentPicker } from './AgentPicker';
import { BackgroundStart } from './BackgroundStart';
import { FocusTrace } from './FocusTrace';

export type ComposerSize = 'hero' | 'inline';

export interface ComposerProps {
  project?: Project | undefined;
  onProjectChange?: ((project: Project) => void) | undefined;
  placeholder?: string;
  autoFocus?: boolean;
  // With autoFocus: each new value (a new visit to the host page) focuses the goal box again.
  focusKey?: string;
  size?: ComposerSize;
  // Not called for a session started in the background: the composer then stays where it is.
  onCreated?: (id: string) => void;
}

const sizes = {
  hero: {
    radius: 16,
    minHeight: 76,
    maxHeight: 220,
    goalPadding: '18px 20px 6px',
    fontSize: 16,
    rowPadding: '0 16px 12px',
    footerPadding: '11px 14px',
  },
  inline: {
    radius: 12,
    minHeight: 52,
    maxHeight: 160,
    goalPadding: '14px 16px 4px',
    fontSize: 14,
    rowPadding: '0 12px 10px',
    footerPadding: '9px 12px',
  },
} as const;

// The menu never reaches closer than this to the window's right edge.
const MENU_EDGE = 300;

function menuLeft(anchorX: number, windowWidth: number): number {
  return Math.min(anchorX, windowWidth - MENU_EDGE);
}

interface Anchor {
  x: number;
  y: number;
}

const DEFAULT_PLACEHOLDER = 'Describe the goal. An agent gets its own worktree and starts on it…';

// States a goal and creates a session from it; the host decides what follows the start.
export function Composer({
  project,
  onProjectChange,
  placeholder = DEFAULT_PLACEHOLDER,
  autoFocus = false,
  focusKey,
  size = 'hero',
  onCreated,
}: ComposerProps) {
  const prefs = usePrefs();
  const projects = useProjects();
  const [goal, setGoal] = useState('');
  const [menuOpen, setMenuOpen] = useState(false);
  const [focused, setFocused] = useState(autoFocus);
  const [anchor, setAnchor] = useState<Anchor | null>(null);
  const [backgrounded, setBackgrounded] = useState<Session | null>(null);
  const goalRef = useRef<HTMLTextAreaElement>(null);
  const chipRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  const dims = sizes[size];
  const agent = agentKinds[prefs.agent] ?? agentKinds.claude;
  const presence = useAgentPresence(agent.kind);
  const canStart = goal.trim() !== '' && project !== undefined;
  const support = useWorktreeSupport(project);
  // The preference stays as chosen; a project that cannot give a worktree starts in its folder.
  const worktree = prefs.worktree && support.available;

  useLayoutEffect(() => {
    const box = goalRef.current;
    if (!box) return;
    box.style.height = 'auto';
    box.style.height = `${Math.min(box.scrollHeight, dims.maxHeight)}px`;
  }, [goal, dims.maxHeight]);

  useMenuFocus(menuOpen && anchor !== null, listRef);
  useEffect(() => {
    if (autoFocus && focusKey !== undefined) goalRef.current?.focus();
  }, [autoFocus, focusKey]);

  const closeMenu = () => {
    setMenuOpen(false);
    setAnchor(null);
  };

  const measureAnchor = () => {
    const chip = chipRef.current;
    if (!chip) return;
    const box = chip.getBoundingClientRect();
    setAnchor({ x: box.left, y: box.bottom + 6 });
  };

  useEffect(() => {
    if (!menuOpen) return;
    const onResize = () => measureAnchor();
    const onScroll = (event: Event) => {
      const list = listRef.current;
      if (list && event.target instanceof Node && list.contains(event.target)) return;
      closeMenu();
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') closeMenu();
    };
    window.addEventListener('resize', onResize);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('resize', onResize);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('keydown', onKey);
    };
  }, [menuOpen]);

  const toggleMenu = () => {
    if (menuOpen) {
      closeMenu();
      return;
    }
    measureAnchor();
    setMenuOpen(true);
  };

  const start = () => {
    if (!canStart || !project) return;
    const session = createSession({
      projectId: project.id,
      projectName: project.name,
      goal: goal.trim(),
      agent: prefs.agent,
      worktree,
    });
    setGoal('');
    if (prefs.background) setBackgrounded(session);
    else onCreated?.(session.id);
  };

  const onGoalKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      start();
    }
  };

  const picker = onProjectChange !== undefined;

  return (
    <div
      className="composer"
      style={{
        borderRadius: dims.radius,
        borderColor: focused ? `color-mix(in srgb, ${agent.color} 40%, var(--border))` : 'var(--border)',
      }}
    >
      <FocusTrace radius={dims.radius} color={agent.color} active={focused} />
      <div className="composer-inner" style={{ borderRadius: dims.radius - 1 }}>
        <textarea
          ref={goalRef}
          aria-label="Session goal"
          placeholder={placeholder}
          autoFocus={autoFocus}
          value={goal}
          onChange={(event) => setGoal(event.target.value)}
          onKeyDown={onGoalKey}
          onFocus={() => setFocused(true)}
          onBlur={() => setFocused(false)}
          className="composer-goal"
          style={{ minHeight: dims.minHeight, padding: dims.goalPadding, fontSize: dims.fontSize }}
        />
        <div className="composer-row" style={{ padding: dims.rowPadding }}>
          {project ? (
            <button
              ref={chipRef}
              type="button"
              className="chip"
              aria-haspopup={picker ? 'listbox' : undefined}
              aria-expanded={picker ? menuOpen : undefined}
              onClick={picker ? toggleMenu : undefined}
              style={{ cursor: picker ? 'pointer' : 'default' }}
            >
              <FolderGit2 size={12.5} color="var(--brand)" />
              <span className="chip-name">{project.name}</span>
              {picker && <ChevronDown size={11} className="faint" />}
            </button>
          ) : (
            <span className="chip off">
              <FolderGit2 size={12.5} /> No project
            </span>
          )}
          {backgrounded && <BackgroundStart session={backgrounded} />}
        </div>
        <div
          className="composer-foot"
          style={{
            padding: dims.footerPadding,
            borderBottomLeftRadius: dims.radius - 1,
            borderBottomRightRadius: dims.radius - 1,
          }}
        >
          <AgentPicker look="radios" current={agent.kind} />
          <button
            type="button"
            className={worktree ? 'chip on' : 'chip'}
            aria-pressed={worktree}
            // Not disabled: a disabled button shows no title, and the title says why.
            aria-disabled={!support.available}
            title={support.available ? 'Run in an isolated git worktree' : support.why}
            onClick={() => {
              if (support.available) setPref('worktree', !prefs.worktree);
            }}
          >
            <GitBranchPlus size={12.5} /> Worktree
          </button>
          <button
            type="button"
            className={prefs.background ? 'chip on' : 'chip'}
            aria-pressed={prefs.background}
            title="Start without switching to the session"
            onClick={() => setPref('background', !prefs.background)}
          >
            <EyeOff size={12.5} /> Background
          </button>
          <span className="grow" />
          {/* The hint and the button wrap together, the hint beside what it starts. */}
          <span className="composer-go">
            <kbd>{keyCap('Enter')}</kbd>
            <button
              type="button"
              className="btn composer-start"
              disabled={!canStart}
              onClick={start}
              style={{
                background: canStart ? agent.color : 'var(--panel-3)',
                color: canStart ? 'var(--brand-fg)' : 'var(--fg-3)',
                cursor: canStart ? 'pointer' : 'not-allowed',
              }}
            >
              <CornerDownLeft size={14} />
              Start in {worktree ? 'worktree' : 'main'}
            </button>
          </span>
        </div>
        {presence && !presence.installed && (
          <div className="meta composer-missing" role="note">
            {presence.display_name} is not installed: no {presence.kind} program was found.
          </div>
        )}
      </div>
      {menuOpen &&
        picker &&
        anchor &&
        createPortal(
          <>
            <div data-testid="composer-menu-layer" onClick={closeMenu} className="menu-layer" />
            <div
              ref={listRef}
              className="card composer-menu"
              role="listbox"
              onKeyDown={(event) => onMenuKey(event, closeMenu)}
              style={{ left: menuLeft(anchor.x, window.innerWidth), top: anchor.y }}
            >
              {projects.length === 0 ? (
                <div className="faint meta p-10">No projects yet.</div>
              ) : (
                projects.map((p) => (
                  <button
                    key={p.id}
                    type="button"
                    className="srow project-option"
                    role="option"
                    aria-selected={p.id === project?.id}
                    onClick={() => {
                      onProjectChange(p);
                      closeMenu();
                      goalRef.current?.focus();
                    }}
                  >
                    <FolderGit2 size={13} color="var(--brand)" />
                    <span className="project-option-text">
                      <span className="project-option-name">{p.name}</span>
                      <span className="mono faint ellipsis project-option-path">{p.path}</span>
                    </span>
                  </button>
                ))
              )}
            </div>
          </>,
          document.body,
        )}
    </div>
  );
}
