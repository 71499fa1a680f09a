import { GitBranchPlus, Terminal, Zap, type LucideIcon } from 'lucide-react';
import type { AgentInfo } from '../../lib/bridge/types';
import { setPref, usePrefs, type Prefs } from '../../lib/stores/prefs';
import { AgentPicker } from '../AgentPicker';
import { ThemeSegment } from '../ThemeSegment';

type Toggle = 'worktree' | 'autoStart' | 'keepRunningOnClose';

const toggles: { icon: LucideIcon; title: string; text: string; pref: Toggle }[] = [
  {
    icon: GitBranchPlus,
    title: 'Isolate in a worktree',
    text: 'Each session gets its own branch and checkout.',
    pref: 'worktree',
  },
  { icon: Zap, title: 'Run the agent on open', text: 'The goal you type is its first prompt.', pref: 'autoStart' },
  {
    icon: Terminal,
    title: 'Keep running when the window closes',
    text: 'Vorn parks in the menu bar; agents carry on.',
    pref: 'keepRunningOnClose',
  },
];

export function DefaultsStep({ agents }: { agents: AgentInfo[] | null }) {
  const prefs = usePrefs();
  const found = (kind: string) => agents?.some((a) => a.installed && a.kind === kind) ?? false;
  return (
    <div className="onb-body">
      <h2 className="onb-h">How should sessions start?</h2>
      <p className="onb-p">
        These are just defaults — every one of them is per-session in the composer, and all of them live in Settings
        afterwards.
      </p>
      <div className="onb-choice">
        <span className="label">Default agent</span>
        <AgentPicker look="cards" current={prefs.agent} installed={found} />
      </div>
      <div className="onb-choice">
        <span className="label">Theme</span>
        <div>
          <ThemeSegment current={prefs.theme} />
        </div>
      </div>
      <div className="onb-toggles">
        {toggles.map(({ icon: Icon, title, text, pref }) => (
          <ToggleLine key={pref} icon={Icon} title={title} text={text} pref={pref} prefs={prefs} />
        ))}
      </div>
    </div>
  );
}

function ToggleLine({ icon: Icon, title, text, pref, prefs }: (typeof toggles)[number] & { prefs: Prefs }) {
  const on = prefs[pref];
  return (
    <button
      type="button"
      className={on ? 'onb-tog on' : 'onb-tog'}
      role="switch"
      aria-checked={on}
      onClick={() => setPref(pref, !on)}
    >
      <Icon size={15} />
      <span>
        <b>{title}</b>
        <i>{text}</i>
      </span>
      <i />
    </button>
  );
}
