import { Dot, FolderGit2, FolderPlus, House, LayoutGrid, Moon, Settings, Square, Sun, Terminal } from 'lucide-react';
import type { ReactNode } from 'react';
import { agentKinds, sessionStates } from '../../lib/agents/agents';
import { keyCap } from '../../lib/keys/keyCaps';
import type { Prefs } from '../../lib/stores/prefs';
import type { Project } from '../../lib/stores/projects';
import type { Session } from '../../lib/stores/sessions';
import { isSessionLive } from '../../lib/terminal/liveness';
import { stopAllLabel } from '../../lib/terminal/stopAll';
import type { Searchable } from '../../lib/text/paletteFilter';

export interface PaletteItem extends Searchable {
  id: string;
  icon: ReactNode;
  hint?: string;
  accent?: string;
  run: () => void;
}

export interface PaletteActions {
  goTo: (path: string) => void;
  addProject: () => void;
  setTheme: (theme: 'dark' | 'light') => void;
  toggleAgent: () => void;
  toggleWorktree: () => void;
  stopAll: () => void;
}

export interface PaletteSource {
  projects: readonly Project[];
  sessions: readonly Session[];
  running: readonly string[];
  prefs: Prefs;
}

const RECENT_SESSIONS = 30;

export function paletteItems(
  { projects, sessions, running, prefs }: PaletteSource,
  act: PaletteActions,
): PaletteItem[] {
  const light = prefs.theme === 'light';
  const agent = agentKinds[prefs.agent];
  const runningSet = new Set(running);
  const items: PaletteItem[] = [
    {
      id: 'new',
      group: 'Actions',
      label: 'New session',
      icon: <Terminal size={15} />,
      hint: keyCap('N'),
      run: () => act.goTo('/'),
    },
    { id: 'add', group: 'Actions', label: 'Add project…', icon: <FolderPlus size={15} />, run: act.addProject },
    { id: 'home', group: 'Go to', label: 'Home', icon: <House size={15} />, run: () => act.goTo('/') },
    {
      id: 'sessions',
      group: 'Go to',
      label: 'Sessions',
      icon: <LayoutGrid size={15} />,
      run: () => act.goTo('/sessions'),
    },
    {
      id: 'projects',
      group: 'Go to',
      label: 'Projects',
      icon: <FolderGit2 size={15} />,
      run: () => act.goTo('/projects'),
    },
    {
      id: 'settings',
      group: 'Go to',
      label: 'Settings',
      icon: <Settings size={15} />,
      hint: keyCap(','),
      run: () => act.goTo('/settings'),
    },
    {
      id: 'theme',
      group: 'Preferences',
      label: light ? 'Switch to dark theme' : 'Switch to light theme',
      icon: light ? <Moon size={15} /> : <Sun size={15} />,
      run: () => act.setTheme(light ? 'dark' : 'light'),
    },
    {
      id: 'agent',
      group: 'Preferences',
      label: `Default agent: ${agent.label} — switch to ${prefs.agent === 'claude' ? 'Codex' : 'Claude'}`,
      icon: <Terminal size={15} />,
      accent: agent.color,
      run: act.toggleAgent,
    },
    {
      id: 'worktree',
      group: 'Preferences',
      label: `${prefs.worktree ? 'Disable' : 'Enable'} worktree isolation for new sessions`,
      icon: <FolderGit2 size={15} />,
      run: act.toggleWorktree,
    },
    ...projects.map((p) => ({
      id: `p:${p.id}`,
      group: 'Projects',
      label: p.name,
      detail: p.path,
      icon: <FolderGit2 size={15} />,
      run: () => act.goTo(`/project/${p.id}`),
    })),
    ...sessions.slice(0, RECENT_SESSIONS).map((s) => {
      const live = isSessionLive(runningSet, s.id);
      return {
        id: `s:${s.id}`,
        group: 'Sessions',
        label: s.goal,
        detail: `${s.projectName} · ${s.branch}${live ? ' · live' : ''}`,
        icon: <Dot size={15} strokeWidth={6} color={live ? 'var(--live)' : sessionStates[s.state]?.color} />,
        accent: agentKinds[s.agent]?.color,
        run: () => act.goTo(`/session/${s.id}`),
      };
    }),
  ];
  if (running.length > 0) {
    items.push({
      id: 'stopall',
      group: 'Actions',
      label: stopAllLabel(running.length),
      icon: <Square size={15} />,
      accent: 'var(--err)',
      run: act.stopAll,
    });
  }
  return items;
}
