import { fileTypeOf } from '../lib/editor/fileTypes';

// The small coloured type label of a file row.
export function FileBadge({ name }: { name: string }) {
  const type = fileTypeOf(name);
  return (
    <span
      className="mono"
      aria-hidden="true"
      style={{
        display: 'inline-block',
        flexShrink: 0,
        fontSize: 8.5,
        fontWeight: 700,
        letterSpacing: '0.02em',
        lineHeight: 1.2,
        color: type.color,
        background: `${type.color}1a`,
        borderRadius: 3,
        padding: '2px 4px',
        minWidth: 24,
        textAlign: 'center',
      }}
    >
      {type.label}
    </span>
  );
}
