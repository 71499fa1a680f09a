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
      className={on ? 'switch on' : 'switch'}
    >
      <span className="switch-knob" />
    </button>
  );
}
