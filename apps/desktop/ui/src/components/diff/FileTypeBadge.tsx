import type { CSSProperties } from 'react';
import type { FileType } from '../../lib/editor/fileTypes';

// The short label of a file type, in its colour on a faint wash of the same colour.
export function FileTypeBadge({ type, style }: { type: FileType; style: CSSProperties }) {
  return (
    <span
      className="mono"
      style={{
        fontWeight: 700,
        color: type.color,
        background: `${type.color}1a`,
        textAlign: 'center',
        flexShrink: 0,
        ...style,
      }}
    >
      {type.label}
    </span>
  );
}
