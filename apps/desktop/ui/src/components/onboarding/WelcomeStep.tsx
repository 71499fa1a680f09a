import { Eye, GitBranchPlus, Terminal, type LucideIcon } from 'lucide-react';
import { logoUrl } from '../../lib/view/logo';

const facts: { icon: LucideIcon; title: string; text: string }[] = [
  { icon: Terminal, title: 'Real terminals', text: 'A true PTY per session. Your CLI, your login, your config.' },
  { icon: GitBranchPlus, title: 'One worktree each', text: 'Agents never collide, and your working copy stays yours.' },
  { icon: Eye, title: 'Runs local', text: 'No account, no server, no telemetry. Ever.' },
];

export function WelcomeStep() {
  return (
    <div className="onb-body">
      <img className="onb-logo" src={logoUrl} alt="" width={72} height={72} />
      <h2 className="onb-h">Welcome to Vorn</h2>
      <p className="onb-p">
        Vorn runs your coding agents — Claude Code, Codex — side by side, each in its own git worktree, in a real
        terminal. It doesn't replace them; it gives you somewhere to watch them and read what they changed.
      </p>
      <div className="onb-facts">
        {facts.map(({ icon: Icon, title, text }) => (
          <div key={title}>
            <Icon size={15} />
            <div>
              <b>{title}</b>
              <span>{text}</span>
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
