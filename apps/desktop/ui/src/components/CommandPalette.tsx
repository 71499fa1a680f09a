import { CornerDownLeft, Search } from 'lucide-react';
import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { pickProject } from '../lib/stores/pickProject';
import { setPref, usePrefs } from '../lib/stores/prefs';
import { useProjects } from '../lib/stores/projects';
import { useRunning } from '../lib/stores/running';
import { useSessions } from '../lib/stores/sessions';
import { stopAll } from '../lib/terminal/stopAll';
import { filterPalette } from '../lib/text/paletteFilter';
import { useFocusReturn } from '../lib/view/focusReturn';
import { applyTheme } from '../lib/view/theme';
import { paletteItems, type PaletteItem } from './palette/paletteItems';

interface CommandPaletteProps {
  open: boolean;
  onClose: () => void;
}

export function CommandPalette({ open, onClose }: CommandPaletteProps) {
  const navigate = useNavigate();
  const projects = useProjects();
  const sessions = useSessions();
  const prefs = usePrefs();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const runningSet = useRunning();
  const running = useMemo(() => [...runningSet], [runningSet]);
  const listRef = useRef<HTMLDivElement>(null);
  const queryRef = useRef<HTMLInputElement>(null);
  useFocusReturn(open, queryRef);

  useEffect(() => {
    if (!open) return;
    setQuery('');
    setSelected(0);
  }, [open]);

  const items = useMemo(
    () =>
      paletteItems(
        { projects, sessions, running, prefs },
        {
          goTo: (path) => {
            void navigate(path);
            onClose();
          },
          addProject: () => {
            onClose();
            pickProject().catch(() => {});
          },
          setTheme: (theme) => {
            setPref('theme', theme);
            applyTheme(theme);
            onClose();
          },
          toggleAgent: () => {
            setPref('agent', prefs.agent === 'claude' ? 'codex' : 'claude');
            onClose();
          },
          toggleWorktree: () => {
            setPref('worktree', !prefs.worktree);
            onClose();
          },
          stopAll: () => {
            stopAll(running);
            onClose();
          },
        },
      ),
    [projects, sessions, running, prefs, navigate, onClose],
  );
  const shown = useMemo(() => filterPalette(items, query), [items, query]);

  // The key listener reads the latest rows and selection without being reinstalled.
  const latest = useRef({ shown, selected, onClose });
  latest.current = { shown, selected, onClose };

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      const { shown: rows, selected: sel, onClose: close } = latest.current;
      switch (event.key) {
        case 'Escape':
          // Cancelled, so that its key press does not follow the focus back (into a terminal).
          event.preventDefault();
          close();
          return;
        case 'ArrowDown':
          event.preventDefault();
          setSelected(Math.max(0, Math.min(sel + 1, rows.length - 1)));
          return;
        case 'ArrowUp':
          event.preventDefault();
          setSelected(Math.max(sel - 1, 0));
          return;
        case 'Enter':
          event.preventDefault();
          rows[sel]?.run();
          return;
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const row = listRef.current?.querySelector<HTMLElement>('[data-sel="true"]');
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [open, selected, shown]);

  if (!open) return null;

  return (
    <div
      role="presentation"
      className="palette-scrim"
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      <div className="card palette" role="dialog" aria-label="Command palette">
        <div className="palette-head">
          <Search size={15} className="faint" />
          <input
            ref={queryRef}
            aria-label="Search"
            className="palette-query"
            placeholder="Search sessions, projects and commands…"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
          />
          <kbd>esc</kbd>
        </div>
        <div ref={listRef} className="palette-list">
          {shown.length === 0 ? (
            <div className="dim meta palette-empty">Nothing matches “{query}”</div>
          ) : (
            shown.map((item, index) => (
              <Fragment key={item.id}>
                {item.group !== shown[index - 1]?.group && <div className="label palette-group">{item.group}</div>}
                <PaletteRow item={item} selected={index === selected} onHover={() => setSelected(index)} />
              </Fragment>
            ))
          )}
        </div>
      </div>
    </div>
  );
}

interface PaletteRowProps {
  item: PaletteItem;
  selected: boolean;
  onHover: () => void;
}

function PaletteRow({ item, selected, onHover }: PaletteRowProps) {
  return (
    <button
      type="button"
      className={selected ? 'srow palette-row sel' : 'srow palette-row'}
      data-sel={selected}
      onMouseMove={selected ? undefined : onHover}
      onClick={item.run}
    >
      <span className="palette-icon" style={{ color: item.accent ?? 'var(--fg-3)' }}>
        {item.icon}
      </span>
      <span className="grow min-w-0">
        <span className="ellipsis palette-label">{item.label}</span>
        {item.detail !== undefined && <span className="mono faint ellipsis palette-detail">{item.detail}</span>}
      </span>
      {item.hint !== undefined && <kbd className="key-hint">{item.hint}</kbd>}
      {selected && <CornerDownLeft size={13} className="faint" />}
    </button>
  );
}
