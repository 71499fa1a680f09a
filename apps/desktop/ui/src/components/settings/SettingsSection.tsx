import type { ReactNode } from 'react';

interface SettingsSectionProps {
  title: string;
  note?: string;
  children: ReactNode;
}

export function SettingsSection({ title, note, children }: SettingsSectionProps) {
  return (
    <section aria-label={title} style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
      <div>
        <div className="label">{title}</div>
        {note !== undefined && (
          <div className="faint meta" style={{ marginTop: 4 }}>
            {note}
          </div>
        )}
      </div>
      <div className="card" style={{ overflow: 'hidden' }}>
        {children}
      </div>
    </section>
  );
}
