import type { ReactNode } from 'react';

interface SettingsSectionProps {
  title: string;
  note?: string;
  children: ReactNode;
}

export function SettingsSection({ title, note, children }: SettingsSectionProps) {
  return (
    <section aria-label={title} className="settings-section">
      <div>
        <div className="label">{title}</div>
        {note !== undefined && <div className="faint meta settings-note">{note}</div>}
      </div>
      <div className="card clip">{children}</div>
    </section>
  );
}
