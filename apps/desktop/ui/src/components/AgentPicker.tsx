import { Bot } from 'lucide-react';
import type { ButtonHTMLAttributes, CSSProperties, HTMLAttributes } from 'react';
import { agentList, type AgentKind, type AgentKindInfo } from '../lib/agents/agents';
import { setPref } from '../lib/stores/prefs';

type AgentPickerProps =
  | { current: AgentKind; look: 'segment' | 'radios' }
  | { current: AgentKind; look: 'cards'; installed: (kind: AgentKind) => boolean };

interface Look {
  group: HTMLAttributes<HTMLDivElement>;
  button: (on: boolean) => ButtonHTMLAttributes<HTMLButtonElement>;
  chosen: (kind: AgentKindInfo) => CSSProperties;
}

const segmentChosen = (kind: AgentKindInfo): CSSProperties => ({
  color: kind.color,
  background: kind.soft,
  fontWeight: 600,
});

const looks: Record<AgentPickerProps['look'], Look> = {
  segment: {
    group: { className: 'seg' },
    button: (on) => ({ className: on ? 'active' : undefined, 'aria-pressed': on }),
    chosen: segmentChosen,
  },
  radios: {
    group: { className: 'seg', role: 'radiogroup', 'aria-label': 'Coding agent' },
    button: (on) => ({ className: on ? 'active' : undefined, role: 'radio', 'aria-checked': on }),
    chosen: segmentChosen,
  },
  cards: {
    group: { className: 'onb-agents' },
    button: (on) => ({ className: on ? 'onb-pick on' : 'onb-pick', 'aria-pressed': on }),
    chosen: (kind) => ({ borderColor: kind.color, background: kind.soft }),
  },
};

// The agent picker of settings (a segment), the composer (a segment of radios) and onboarding (cards saying
// whether each agent is installed): choosing stores the preference.
export function AgentPicker(props: AgentPickerProps) {
  const look = looks[props.look];
  return (
    <div {...look.group}>
      {agentList.map((kind) => {
        const on = props.current === kind.kind;
        return (
          <button
            key={kind.kind}
            type="button"
            {...look.button(on)}
            style={on ? look.chosen(kind) : undefined}
            onClick={() => setPref('agent', kind.kind)}
          >
            {props.look === 'cards' ? (
              <>
                <Bot size={17} color={kind.color} />
                <b>{kind.label}</b>
                <i>{props.installed(kind.kind) ? 'found on this machine' : 'not installed yet'}</i>
              </>
            ) : (
              kind.label
            )}
          </button>
        );
      })}
    </div>
  );
}
