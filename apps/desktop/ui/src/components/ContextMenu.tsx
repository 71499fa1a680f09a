import { Copy, FolderPlus, House, LayoutGrid, Moon, RotateCw, Settings, Square, Sun, Terminal } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { keyCap } from '../lib/keys/keyCaps';
import { pickProject } from '../lib/stores/pickProject';
import { setPref } from '../lib/stores/prefs';
import { useRunning } from '../lib/stores/running';
import { stopAll, stopAllLabel } from '../lib/terminal/stopAll';
import { onMenuKey, useMenuFocus } from '../lib/view/menuKeys';
import { applyTheme, useShownTheme } from '../lib/view/theme';
import { contextMenuPosition, keepsNativeMenu, MENU_WIDTH } from './contextMenuLayout';

type Entry = { label: string; icon: ReactNode; hint?: string; danger?: boolean; run: () => void } | 'separator';

export function ContextMenu() {
  const navigate = useNavigate();
  const shownTheme = useShownTheme();
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const [selection, setSelection] = useState('');
  const runningSet = useRunning();
  const menuRef = useRef<HTMLDivElement>(null);
  useMenuFocus(at !== null, menuRef);
  const openRef = useRef(false);
  openRef.current = at !== null;

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (keepsNativeMenu(event.target)) return;
      event.preventDefault();
      setSelection(window.getSelection()?.toString() ?? '');
      setAt({ x: event.clientX, y: event.clientY });
    };
    const close = () => setAt(null);
    const onClick = (event: MouseEvent) => {
      if (!(event.target instanceof Node && menuRef.current?.contains(event.target))) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || !openRef.current) return;
      // Cancelled, so that its key press does not follow the focus back (into a terminal).
      event.preventDefault();
      close();
    };
    window.addEventListener('contextmenu', onContextMenu);
    window.addEventListener('click', onClick);
    window.addEventListener('blur', close);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('contextmenu', onContextMenu);
      window.removeEventListener('click', onClick);
      window.removeEventListener('blur', close);
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  if (!at) return null;

  const light = shownTheme === 'light';
  const entries: Entry[] = [];
  if (selection.trim() !== '') {
    entries.push(
      {
        label: 'Copy',
        icon: <Copy size={13} />,
        hint: keyCap('C'),
        run: () => navigator.clipboard?.writeText(selection).catch(() => {}),
      },
      'separator',
    );
  }
  entries.push(
    { label: 'New session', icon: <Terminal size={13} />, hint: keyCap('N'), run: () => void navigate('/') },
    { label: 'Add project…', icon: <FolderPlus size={13} />, run: () => void pickProject().catch(() => {}) },
    'separator',
    { label: 'Home', icon: <House size={13} />, run: () => void navigate('/') },
    { label: 'Sessions', icon: <LayoutGrid size={13} />, run: () => void navigate('/sessions') },
    { label: 'Projects', icon: <FolderPlus size={13} />, run: () => void navigate('/projects') },
    { label: 'Settings', icon: <Settings size={13} />, hint: keyCap(','), run: () => void navigate('/settings') },
    'separator',
    {
      label: light ? 'Dark theme' : 'Light theme',
      icon: light ? <Moon size={13} /> : <Sun size={13} />,
      run: () => {
        const next = light ? 'dark' : 'light';
        setPref('theme', next);
        applyTheme(next);
      },
    },
    { label: 'Reload window', icon: <RotateCw size={13} />, run: () => window.location.reload() },
  );
  if (runningSet.size > 0) {
    const ids = [...runningSet];
    entries.push('separator', {
      label: stopAllLabel(ids.length),
      icon: <Square size={12} />,
      danger: true,
      run: () => stopAll(ids),
    });
  }

  const { left, top } = contextMenuPosition(at, entries.length, {
    width: window.innerWidth,
    height: window.innerHeight,
  });

  return (
    <div
      ref={menuRef}
      className="card ctx-menu"
      role="menu"
      style={{ left, top, width: MENU_WIDTH }}
      onKeyDown={(event) => onMenuKey(event, () => setAt(null))}
    >
      {entries.map((entry, index) =>
        entry === 'separator' ? (
          <div key={index} role="separator" className="ctx-sep" />
        ) : (
          <button
            key={index}
            type="button"
            role="menuitem"
            className={entry.danger ? 'srow ctx-item danger' : 'srow ctx-item'}
            onClick={() => {
              entry.run();
              setAt(null);
            }}
          >
            <span className="ctx-icon">{entry.icon}</span>
            <span className="ctx-label">{entry.label}</span>
            {entry.hint !== undefined && <kbd className="key-hint">{entry.hint}</kbd>}
          </button>
        ),
      )}
    </div>
  );
}
