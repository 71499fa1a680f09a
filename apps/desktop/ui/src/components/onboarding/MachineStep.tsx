import { Bot, Check, CircleCheck, CircleX, FolderGit2, LoaderCircle, RefreshCw } from 'lucide-react';
import { agentKindOf } from '../../lib/agents/agentKindOf';
import type { AgentInfo, ToolInfo } from '../../lib/bridge/types';

interface MachineStepProps {
  agents: AgentInfo[] | null;
  tools: ToolInfo[] | null;
  onCheckAgain: () => void;
}

export const hasGit = (tools: readonly ToolInfo[] | null): boolean =>
  tools?.some((t) => t.name === 'git' && !!t.path) ?? false;

export function MachineStep({ agents, tools, onCheckAgain }: MachineStepProps) {
  return (
    <div className="onb-body">
      <h2 className="onb-h">What's on this machine</h2>
      <p className="onb-p">
        Vorn drives the tools you already have. Here's what it found on your
        <code className="pre"> PATH</code> just now.
      </p>
      <div className="onb-list">
        {agents === null ? (
          <div className="onb-wait">
            <LoaderCircle size={15} className="spin" /> Looking…
          </div>
        ) : (
          agents.map((agent) => <AgentLine key={agent.kind} agent={agent} />)
        )}
        {tools
          ?.filter((t) => t.required)
          .map((tool) => (
            <div className="onb-row" key={tool.name}>
              <div className="onb-icon tone-git">
                <FolderGit2 size={16} />
              </div>
              <div className="onb-row-t">
                <b>{tool.name}</b>
                <i>{tool.version ?? tool.path ?? 'not installed'}</i>
              </div>
              {tool.path ? (
                <span className="tag tone-live">
                  <Check size={11} /> ok
                </span>
              ) : (
                <span className="tag tone-err">
                  <CircleX size={11} /> required
                </span>
              )}
            </div>
          ))}
      </div>
      {agents !== null && !agents.some((a) => a.installed) && (
        <div className="onb-note">
          No agent CLI found yet. Install <code>claude</code> or <code>codex</code>, then re-check — Vorn will pick it
          up without a restart.
        </div>
      )}
      {agents !== null && !hasGit(tools) && (
        <div className="onb-note err">
          git isn't on your PATH. Vorn reads repositories through it, so install it before adding a project.
        </div>
      )}
      <div>
        <button type="button" className="btn sm" onClick={onCheckAgain}>
          <RefreshCw size={12} /> Check again
        </button>
      </div>
    </div>
  );
}

function AgentLine({ agent }: { agent: AgentInfo }) {
  const kind = agentKindOf(agent.kind);
  const colours = agent.installed && kind ? { color: kind.color, background: kind.soft } : undefined;
  return (
    <div className="onb-row">
      <div className={colours ? 'onb-icon' : 'onb-icon tone-none'} style={colours}>
        <Bot size={16} />
      </div>
      <div className="onb-row-t">
        <b>{agent.display_name}</b>
        <i>{agent.path ?? 'not on PATH'}</i>
      </div>
      {agent.installed ? (
        <span className="tag tone-live">
          <CircleCheck size={12} /> ready
        </span>
      ) : (
        <span className="tag tone-none">
          <CircleX size={12} /> missing
        </span>
      )}
    </div>
  );
}
