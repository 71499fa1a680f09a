import { Bot, Check, CircleCheck, CircleX, Wrench } from 'lucide-react';
import { agentKindOf } from '../../lib/agents/agentKindOf';
import { agentVersion } from '../../lib/agents/agentVersion';
import type { AgentInfo, ToolInfo } from '../../lib/bridge/types';
import { SettingsRow } from './SettingsRow';

export function AgentRow({ agent }: { agent: AgentInfo }) {
  const kind = agentKindOf(agent.kind);
  const colours = agent.installed && kind ? { color: kind.color, background: kind.soft } : undefined;
  return (
    <SettingsRow
      icon={
        <span className={colours ? 'agent-icon' : 'agent-icon tone-none'} style={colours}>
          <Bot size={15} />
        </span>
      }
      title={agent.display_name}
      description={agent.path ?? 'not on PATH'}
      control={
        agent.installed ? (
          <span className="tag tone-live">
            <CircleCheck size={12} /> {agent.version === null ? 'installed' : agentVersion(agent.version)}
          </span>
        ) : (
          <span className="tag tone-none">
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
      <span className="tag tone-live">
        <Check size={11} />
        ok
      </span>
    );
  } else {
    tag = (
      <span className={tool.required ? 'tag tone-err' : 'tag tone-none'}>
        <CircleX size={11} />
        {tool.required ? 'missing' : 'optional'}
      </span>
    );
  }
  return <SettingsRow icon={<Wrench size={15} />} title={tool.name} description={description} control={tag} />;
}
