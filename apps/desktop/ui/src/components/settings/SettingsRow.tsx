import type { ReactNode } from 'react';

interface SettingsRowProps {
  icon?: ReactNode;
  title: string;
  description?: ReactNode;
  control?: ReactNode;
}

export function SettingsRow({ icon, title, description, control }: SettingsRowProps) {
  return (
    <div role="group" aria-label={title} className="setting">
      {icon !== undefined && <span className="faint setting-icon">{icon}</span>}
      <div className="grow min-w-0">
        <div className="setting-title">{title}</div>
        {description !== undefined && <div className="faint setting-note">{description}</div>}
      </div>
      <div className="setting-control">{control}</div>
    </div>
  );
}
