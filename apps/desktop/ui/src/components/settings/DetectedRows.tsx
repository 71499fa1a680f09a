import { Bot, Check, CircleCheck, CircleX, Wrench } from 'lucide-react';
import { agentKindOf } from '../../lib/agents/agentKindOf';
import { agentVersion } from '../../lib/agents/agentVersion';
import type { AgentInfo, ToolInfo } from '../../lib/bridge/types';
import { SettingsRow } from './SettingsRow';

const good = { color: 'var(--live)', background: 'var(--live-soft)' };
const neutral = { color: 'var(--fg-3)', background: 'var(--panel-3)' };
const bad = { color: 'var(--err)', background: 'var(--err-soft)' };

export function AgentRow({ agent }: { agent: AgentInfo }) {
  const kind = agentKindOf(agent.kind);
  const colours = agent.installed && kind ? { color: kind.color, background: kind.soft } : neutral;
  return (
    <SettingsRow
      icon={
        <span
          style={{
            width: 30,
            height: 30,
            borderRadius: 9,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            ...colours,
          }}
        >
          <Bot size={15} />
        </span>
      }
      title={agent.display_name}
      description={agent.path ?? 'not on PATH'}
      control={
        agent.installed ? (
          <span className="tag" style={good}>
            <CircleCheck size={12} /> {agent.version === null ? 'installed' : agentVersion(agent.version)}
          </span>
        ) : (
          <span className="tag" style={neutral}>
            <CircleX size={12} /> missing
          </span>
        )
      }
    />
  );
}

export function ToolRow({ tool }: { tool: ToolInfo }) {
  const description =
    tool.version ?? (tool.path ? 'found' : `not installed — ${tool.required ? 'required' : 'optional'}`);
  let tag;
  if (tool.path) {
    tag = (
      <span className="tag" style={good}>
        <Check size={11} />
        ok
      </span>
    );
  } else {
    tag = (
      <span className="tag" style={tool.required ? bad : neutral}>
        <CircleX size={11} />
        {tool.required ? 'missing' : 'optional'}
      </span>
    );
  }
  return <SettingsRow icon={<Wrench size={15} />} title={tool.name} description={description} control={tag} />;
}
