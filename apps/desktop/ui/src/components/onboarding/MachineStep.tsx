import { Bot, Check, CircleCheck, CircleX, FolderGit2, LoaderCircle, RefreshCw } from 'lucide-react';
import { agentKindOf } from '../../lib/agents/agentKindOf';
import type { AgentInfo, ToolInfo } from '../../lib/bridge/types';

interface MachineStepProps {
  agents: AgentInfo[] | null;
  tools: ToolInfo[] | null;
  onCheckAgain: () => void;
}

const good = { color: 'var(--live)', background: 'var(--live-soft)' };
const neutral = { color: 'var(--fg-3)', background: 'var(--panel-3)' };
const bad = { color: 'var(--err)', background: 'var(--err-soft)' };

export const hasGit = (tools: readonly ToolInfo[] | null): boolean =>
  tools?.some((t) => t.name === 'git' && !!t.path) ?? false;

export function MachineStep({ agents, tools, onCheckAgain }: MachineStepProps) {
  return (
    <div className="onb-body">
      <h2 className="onb-h">What's on this machine</h2>
      <p className="onb-p">
        Vorn drives the tools you already have. Here's what it found on your
        <code style={{ whiteSpace: 'pre' }}> PATH</code> just now.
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
              <div className="onb-icon" style={{ color: 'var(--git)', background: 'var(--git-soft)' }}>
                <FolderGit2 size={16} />
              </div>
              <div className="onb-row-t">
                <b>{tool.name}</b>
                <i>{tool.version ?? tool.path ?? 'not installed'}</i>
              </div>
              {tool.path ? (
                <span className="tag" style={good}>
                  <Check size={11} /> ok
                </span>
              ) : (
                <span className="tag" style={bad}>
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
  const colours = agent.installed && kind ? { color: kind.color, background: kind.soft } : neutral;
  return (
    <div className="onb-row">
      <div className="onb-icon" style={colours}>
        <Bot size={16} />
      </div>
      <div className="onb-row-t">
        <b>{agent.display_name}</b>
        <i>{agent.path ?? 'not on PATH'}</i>
      </div>
      {agent.installed ? (
        <span className="tag" style={good}>
          <CircleCheck size={12} /> ready
        </span>
      ) : (
        <span className="tag" style={neutral}>
          <CircleX size={12} /> missing
        </span>
      )}
    </div>
  );
}
