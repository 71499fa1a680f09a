import type { ReactNode } from 'react';

interface SettingsRowProps {
  icon?: ReactNode;
  title: string;
  description?: ReactNode;
  control?: ReactNode;
}

export function SettingsRow({ icon, title, description, control }: SettingsRowProps) {
  return (
    <div
      role="group"
      aria-label={title}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '13px 16px',
        boxShadow: 'inset 0 1px 0 var(--border)',
      }}
    >
      {icon !== undefined && (
        <span className="faint" style={{ display: 'flex', flexShrink: 0 }}>
          {icon}
        </span>
      )}
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 13.5, fontWeight: 500 }}>{title}</div>
        {description !== undefined && (
          <div className="faint" style={{ fontSize: 12, marginTop: 2, lineHeight: 1.5 }}>
            {description}
          </div>
        )}
      </div>
      <div style={{ flexShrink: 0, display: 'flex', alignItems: 'center', gap: 6 }}>{control}</div>
    </div>
  );
}
