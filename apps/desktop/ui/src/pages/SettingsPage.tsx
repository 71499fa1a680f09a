import {
  Bot,
  Eye,
  GitBranchPlus,
  Hash,
  Info,
  RotateCcw,
  Sparkles,
  Sun,
  Terminal,
  TextWrap,
  Trash2,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { AgentPicker } from '../components/AgentPicker';
import { AgentRow, ToolRow } from '../components/settings/DetectedRows';
import { SettingsRow } from '../components/settings/SettingsRow';
import { SettingsSection } from '../components/settings/SettingsSection';
import { ToggleSwitch } from '../components/settings/ToggleSwitch';
import { ThemeSegment } from '../components/ThemeSegment';
import { useDetection } from '../lib/agents/detection';
import { getPrefs, resetPrefs, setPref, usePrefs, type Prefs } from '../lib/stores/prefs';
import { useProjects } from '../lib/stores/projects';
import { useSessions } from '../lib/stores/sessions';
import { applyTheme } from '../lib/view/theme';
import { appVersion } from '../lib/view/version';

type SwitchPref = 'worktree' | 'background' | 'autoStart' | 'lineNumbers' | 'wrapLines' | 'keepRunningOnClose';

interface SwitchRow {
  pref: SwitchPref;
  icon: LucideIcon;
  title: string;
  description?: string;
  label: string;
}

const sessionSwitches: SwitchRow[] = [
  {
    pref: 'worktree',
    icon: GitBranchPlus,
    title: 'Isolate in a worktree',
    description: 'Each session gets its own branch and checkout, so agents never collide.',
    label: 'Worktree',
  },
  {
    pref: 'background',
    icon: Eye,
    title: 'Start in background',
    description: 'Create the session without switching to it.',
    label: 'Background',
  },
  {
    pref: 'autoStart',
    icon: Zap,
    title: 'Run the agent on open',
    description: 'Opening a session starts its agent immediately.',
    label: 'Auto start',
  },
];

const editorSwitches: SwitchRow[] = [
  { pref: 'lineNumbers', icon: Hash, title: 'Line numbers', label: 'Line numbers' },
  { pref: 'wrapLines', icon: TextWrap, title: 'Wrap long lines', label: 'Wrap' },
];

const behaviourSwitches: SwitchRow[] = [
  {
    pref: 'keepRunningOnClose',
    icon: Terminal,
    title: 'Keep agents running when the window closes',
    description: 'Vorn parks in the menu bar; sessions carry on. Quitting always stops them.',
    label: 'Keep running',
  },
];

function switchRows(rows: readonly SwitchRow[], prefs: Prefs) {
  return rows.map(({ pref, icon: Icon, title, description, label }) => (
    <SettingsRow
      key={pref}
      icon={<Icon size={15} />}
      title={title}
      description={description}
      control={<ToggleSwitch on={prefs[pref]} onChange={(on) => setPref(pref, on)} label={label} />}
    />
  ));
}

const detecting = <div className="faint meta p-16">Detecting…</div>;

export function SettingsPage() {
  const prefs = usePrefs();
  const sessions = useSessions();
  const projects = useProjects();
  const { agents, tools } = useDetection();

  return (
    <div className="page">
      <div className="page-inner settings-inner">
        <h1>Settings</h1>
        <div className="sub">Preferences persist across restarts.</div>
        <div className="settings-sections">
          <SettingsSection title="Appearance">
            <SettingsRow
              icon={<Sun size={15} />}
              title="Theme"
              description="Light and dark are designed as equals."
              control={<ThemeSegment current={prefs.theme} />}
            />
          </SettingsSection>

          <SettingsSection title="New sessions" note="Defaults the composer starts with, on every screen.">
            <SettingsRow
              icon={<Bot size={15} />}
              title="Default agent"
              description="Which CLI a new session launches."
              control={<AgentPicker look="segment" current={prefs.agent} />}
            />
            {switchRows(sessionSwitches, prefs)}
          </SettingsSection>

          <SettingsSection title="Editor">{switchRows(editorSwitches, prefs)}</SettingsSection>

          <SettingsSection title="Behaviour">{switchRows(behaviourSwitches, prefs)}</SettingsSection>

          <SettingsSection
            title="Coding agents"
            note="Detected on this machine. Credentials and models stay in each agent's own config."
          >
            {agents === null ? detecting : agents.map((a) => <AgentRow key={a.kind} agent={a} />)}
          </SettingsSection>

          <SettingsSection title="Required tools" note="Vorn shells out to these rather than reimplementing them.">
            {tools === null ? detecting : tools.filter((t) => t.required).map((t) => <ToolRow key={t.name} tool={t} />)}
          </SettingsSection>

          {tools?.some((t) => !t.required) && (
            <SettingsSection title="Optional tools" note="Used when present; Vorn works without them.">
              {tools
                .filter((t) => !t.required)
                .map((t) => (
                  <ToolRow key={t.name} tool={t} />
                ))}
            </SettingsSection>
          )}

          <SettingsSection title="Data" note="Everything Vorn stores lives on this machine.">
            <SettingsRow
              icon={<Terminal size={15} />}
              title="Sessions"
              description={`${sessions.length} recorded`}
              control={<span className="faint meta">{projects.length} projects</span>}
            />
            <SettingsRow
              icon={<RotateCcw size={15} />}
              title="Reset preferences"
              description="Restores every setting on this page to its default. Sessions and projects are untouched."
              control={
                <button
                  type="button"
                  className="btn sm"
                  onClick={() => {
                    resetPrefs();
                    applyTheme(getPrefs().theme);
                  }}
                >
                  <Trash2 size={12} /> Reset
                </button>
              }
            />
            <SettingsRow
              icon={<Sparkles size={15} />}
              title="Replay the welcome flow"
              description="Walks through the machine check, projects and defaults again. Nothing is erased."
              control={
                <button
                  type="button"
                  className="btn sm"
                  onClick={() => {
                    setPref('onboarded', false);
                    window.location.reload();
                  }}
                >
                  <Sparkles size={12} /> Replay
                </button>
              }
            />
          </SettingsSection>

          <SettingsSection title="About">
            <SettingsRow
              icon={<Info size={15} />}
              title="Version"
              description="The version of Vorn running now."
              control={<span className="faint meta">Vorn {appVersion}</span>}
            />
          </SettingsSection>
        </div>
      </div>
    </div>
  );
}
