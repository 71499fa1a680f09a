interface ToggleSwitchProps {
  on: boolean;
  onChange: (on: boolean) => void;
  label: string;
}

export function ToggleSwitch({ on, onChange, label }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={() => onChange(!on)}
      style={{
        position: 'relative',
        width: 40,
        height: 23,
        padding: 0,
        flexShrink: 0,
        borderRadius: 99,
        border: `1px solid ${on ? 'transparent' : 'var(--border-strong)'}`,
        background: on ? 'var(--live)' : 'var(--panel-3)',
        transition: 'background-color 0.16s ease, border-color 0.16s ease',
      }}
    >
      <span
        style={{
          position: 'absolute',
          top: 2,
          left: on ? 19 : 2,
          width: 17,
          height: 17,
          borderRadius: '50%',
          background: on ? '#06281c' : 'var(--fg-3)',
          transition: 'left 0.16s ease, background-color 0.16s ease',
        }}
      />
    </button>
  );
}
